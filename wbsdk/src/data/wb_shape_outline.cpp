// The outline table of every shape type, the unit-square mapping and the outline walks and hit
// tests (see the header for how a shape object calls them).
#include "wbsdk/src/data/wb_shape_outline.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace wbsdk::data {
namespace {

using Kind = ShapeOutlineKind;
using Form = ShapePolygonForm;

// Template points in verb order, x then y, in the unit square (x along c0→c1, y along c0→c3).
constexpr float kOutlineRoundedRectangle[] = {
    0,      0.1667, 0,      0.0729, 0.0486, 0,      0.1111, 0,      0.8889, 0,     0.9444, 0,
    1,      0.0729, 1,      0.1667, 1,      0.8333, 1,      0.9167, 0.9444, 1,     0.8889, 1,
    0.1111, 1,      0.0486, 1,      0,      0.9167, 0,      0.8333, 0,      0.1667};
constexpr float kOutlineCross[] = {
    0.2818, 0.3273, 0.3273, 0.3273, 0.3273, 0.2818, 0.3273, 0,      0.6727, 0,      0.6727,
    0.2818, 0.6727, 0.3273, 0.7182, 0.3273, 1,      0.3273, 1,      0.6727, 0.7182, 0.6727,
    0.6727, 0.6727, 0.6727, 0.7182, 0.6727, 1,      0.3273, 1,      0.3273, 0.7182, 0.3273,
    0.6727, 0.2818, 0.6727, 0,      0.6727, 0,      0.3273, 0.2818, 0.3273};
constexpr float kOutlineStar[] = {
    0.4766, 0.0391, 0.4895, 0,      0.5105, 0,      0.5234, 0.0391, 0.6065, 0.2905, 0.6194, 0.3296,
    0.6618, 0.3619, 0.7011, 0.3628, 0.9542, 0.3682, 0.9935, 0.369,  1,      0.39,   0.9687, 0.4149,
    0.7669, 0.5758, 0.7356, 0.6008, 0.7194, 0.6531, 0.7308, 0.6927, 0.8041, 0.9475, 0.8155, 0.9871,
    0.7985, 1,      0.7663, 0.9764, 0.5584, 0.8243, 0.5262, 0.8007, 0.4738, 0.8007, 0.4416, 0.8243,
    0.2337, 0.9764, 0.2015, 1,      0.1845, 0.9871, 0.1959, 0.9475, 0.2692, 0.6927, 0.2806, 0.6531,
    0.2644, 0.6008, 0.2331, 0.5758, 0.0313, 0.4149, 0,      0.39,   0.0065, 0.369,  0.0458, 0.3682,
    0.2989, 0.3628, 0.3382, 0.3619, 0.3806, 0.3296, 0.3935, 0.2905, 0.4766, 0.0391};
constexpr float kOutlineHeart[] = {
    0.5,    0.2431, 0.5,    0.2431, 0.5002, 0.2244, 0.5097, 0.1944, 0.5192, 0.1644, 0.5382, 0.1237,
    0.5693, 0.0882, 0.6005, 0.0527, 0.6437, 0.0232, 0.6929, 0.0116, 0.7422, 0,      0.797,  0.0065,
    0.846,  0.0313, 0.8949, 0.0562, 0.9376, 0.0988, 0.9639, 0.1505, 0.9902, 0.2022, 1,      0.2623,
    0.9908, 0.322,  0.9817, 0.3817, 0.9537, 0.4408, 0.9135, 0.4962, 0.8734, 0.5516, 0.8215, 0.6037,
    0.7695, 0.6533, 0.7175, 0.7029, 0.6659, 0.7504, 0.6242, 0.7949, 0.5825, 0.8394, 0.5509, 0.8808,
    0.5313, 0.9146, 0.5116, 0.9483, 0.5037, 0.9741, 0.5012, 0.987,  0.4988, 1,      0.5012, 1,
    0.4988, 0.987,  0.4963, 0.9741, 0.4884, 0.9483, 0.4687, 0.9146, 0.4491, 0.8808, 0.4175, 0.8394,
    0.3758, 0.7949, 0.3341, 0.7504, 0.2825, 0.7029, 0.2305, 0.6533, 0.1785, 0.6037, 0.1266, 0.5516,
    0.0865, 0.4962, 0.0463, 0.4408, 0.0183, 0.3817, 0.0092, 0.322,  0,      0.2623, 0.0098, 0.2022,
    0.0361, 0.1505, 0.0624, 0.0988, 0.1051, 0.0562, 0.154,  0.0313, 0.203,  0.0065, 0.2578, 0,
    0.3071, 0.0116, 0.3563, 0.0232, 0.3995, 0.0527, 0.4307, 0.0882, 0.4618, 0.1237, 0.4808, 0.1644,
    0.4903, 0.1944, 0.4998, 0.2244, 0.5,    0.2431, 0.5,    0.2431};
constexpr float kOutlineArrowRight[] = {
    1,      0.5072, 0.64,   0.9741, 0.6,    1,      0.6,    0.7925, 0.6,    0.7782, 0.586,
    0.7778, 0.579,  0.7834, 0.561,  0.7756, 0.5739, 0.7726, 0.5731, 0.7666, 0.54,   0.7666,
    0.06,   0.7666, 0,      0.7147, 0,      0.2478, 0.54,   0.2478, 0.5731, 0.2478, 0.6,
    0.2362, 0.6,    0.2218, 0.6,    0.0143, 0.6,    0,      0.6094, 0.0118, 0.614,  0.0234,
    0.626,  0.0312, 0.6174, 0.017,  0.6179, 0.0116, 0.64,   0.0403, 1,      0.5072};
constexpr float kOutlineCloud[] = {
    0.3275, 0.1582, 0.3546, 0.1968, 0.342,  0.151,  0.3479, 0.0659, 0.4169, 0,      0.5,    0,
    0.5831, 0,      0.6521, 0.0659, 0.658,  0.151,  0.6454, 0.1968, 0.6725, 0.1582, 0.741,  0.1098,
    0.8343, 0.1241, 0.8861, 0.1907, 0.938,  0.2574, 0.9307, 0.3538, 0.8696, 0.4116, 0.8268, 0.4301,
    0.8731, 0.4277, 0.9527, 0.4525, 1,      0.5362, 0.9815, 0.6193, 0.963,  0.7025, 0.885,  0.7568,
    0.8028, 0.7437, 0.7621, 0.7209, 0.7928, 0.7566, 0.8235, 0.8359, 0.7892, 0.926,  0.7143, 0.963,
    0.6394, 1,      0.5493, 0.9713, 0.508,  0.8973, 0.5,    0.8504, 0.492,  0.8973, 0.4507, 0.9713,
    0.3606, 1,      0.2857, 0.963,  0.2108, 0.926,  0.1765, 0.8359, 0.2072, 0.7566, 0.2379, 0.7209,
    0.1972, 0.7437, 0.115,  0.7568, 0.037,  0.7025, 0.0185, 0.6193, 0,      0.5362, 0.0473, 0.4525,
    0.1269, 0.4277, 0.1732, 0.4301, 0.1304, 0.4116, 0.0693, 0.3538, 0.062,  0.2574, 0.1139, 0.1907,
    0.1657, 0.1241, 0.259,  0.1098, 0.3275, 0.1582};
constexpr float kOutlineDoubleArrow[] = {
    0.7055, 0.2187, 0.7055, 0.0141, 0.7363, 0.0397, 0.983,  0.4489, 1,      0.4771, 1,
    0.5229, 0.983,  0.5511, 0.7363, 0.9603, 0.7193, 0.9886, 0.7189, 0.9832, 0.7256, 0.9693,
    0.7163, 0.9769, 0.7127, 0.9884, 0.7055, 1,      0.7055, 0.9859, 0.7055, 0.7813, 0.6644,
    0.7557, 0.3356, 0.7557, 0.2945, 0.7813, 0.2945, 0.9859, 0.2637, 0.9603, 0.017,  0.5511,
    0,      0.5229, 0,      0.4771, 0.017,  0.4489, 0.2637, 0.0397, 0.2807, 0.0114, 0.2811,
    0.0168, 0.2744, 0.0307, 0.2837, 0.0231, 0.2873, 0.0116, 0.2945, 0,      0.2945, 0.0141,
    0.2945, 0.2187, 0.3356, 0.2443, 0.6644, 0.2443, 0.7055, 0.2187};
constexpr float kOutlineOctagon[] = {0.2929, 0,      0.7071, 0,      1,      0.2929,
                                     1,      0.7071, 0.7071, 1,      0.2929, 1,
                                     0,      0.7071, 0,      0.2929, 0.2929, 0};
constexpr float kOutlineHexagon[] = {0, 0.5, 0.25, 0, 0.75, 0, 1, 0.5, 0.75, 1, 0.25, 1, 0, 0.5};
constexpr float kOutlineArrowLeft[] = {
    0,      0.5072, 0.36,   0.9741, 0.4,    1,      0.4,    0.7925, 0.4,    0.7782, 0.414,
    0.7778, 0.421,  0.7834, 0.439,  0.7756, 0.4261, 0.7726, 0.4269, 0.7666, 0.46,   0.7666,
    0.94,   0.7666, 1,      0.7147, 1,      0.2478, 0.46,   0.2478, 0.4269, 0.2478, 0.4,
    0.2362, 0.4,    0.2218, 0.4,    0.0143, 0.4,    0,      0.3906, 0.0118, 0.386,  0.0234,
    0.374,  0.0312, 0.3826, 0.017,  0.3821, 0.0116, 0.36,   0.0403, 0,      0.5072};
constexpr float kOutlinePentagon[] = {
    0.4387, 0.0257, 0.4726, 0,      0.5274, 0,      0.5613, 0.0257, 0.9492, 0.3205, 0.983,
    0.3462, 1,      0.4011, 0.9871, 0.443,  0.8397, 0.924,  0.8269, 0.966,  0.7825, 1,
    0.7405, 1,      0.2595, 1,      0.2175, 1,      0.1731, 0.966,  0.1603, 0.924,  0.0129,
    0.443,  0,      0.4011, 0.017,  0.3462, 0.0508, 0.3205, 0.4387, 0.0257};
constexpr float kOutlineDecagon[] = {0.0955, 0.191, 0.3455, 0,     0.6545, 0,    0.9045, 0.191,
                                     1,      0.5,   0.9045, 0.809, 0.6545, 1,    0.3455, 1,
                                     0.0955, 0.809, 0,      0.5,   0.0955, 0.191};
constexpr float kOutlineCube[] = {
    0.9875, 0.7625, 0.7625, 0.9875, 0.7556, 0.9944, 0.7332, 1,      0.7125, 1,      0.0375, 1,
    0.0168, 1,      0,      0.9832, 0,      0.9625, 0,      0.25,   0.2375, 0.0125, 0.2444, 0.0056,
    0.2668, 0,      0.2875, 0,      0.9625, 0,      0.9832, 0,      1,      0.0168, 1,      0.0375,
    1,      0.7125, 1,      0.7332, 0.9944, 0.7556, 0.9875, 0.7625, 0.75,   0.25,   0,      0.25,
    0.75,   0.25,   1,      0,      0.75,   0.25,   0.75,   1};
constexpr float kOutlineTrapezoid[] = {
    0.0112, 0.9, 0.1742, 0.1,    0.1854, 0.0448, 0.2219, 0,      0.2556, 0,      0.7444, 0,
    0.7781, 0,   0.8146, 0.0448, 0.8258, 0.1,    0.9888, 0.9,    1,      0.9552, 0.9635, 1,
    0.9073, 1,   0.0927, 1,      0.0365, 1,      0,      0.9552, 0.0112, 0.9};
constexpr float kOutlineOffPageConnector[] = {
    0,     0.0605, 0,      0.0271, 0.0358, 0, 0.08,   0, 0.92,   0,      0.9642,
    0,     1,      0.0271, 1,      0.0605, 1, 0.6962, 1, 0.7297, 0.9821, 0.7658,
    0.96,  0.777,  0.54,   0.9889, 0.5179, 1, 0.4821, 1, 0.46,   0.9889, 0.04,
    0.777, 0.0179, 0.7658, 0,      0.7297, 0, 0.6962, 0, 0.0605};
constexpr float kOutlineData[] = {
    0.1751, 0.08,   0.1769, 0.0712, 0.1799, 0.0627, 0.1837, 0.0547, 0.1875, 0.0468, 0.1922, 0.0394,
    0.1975, 0.0328, 0.2029, 0.0261, 0.2089, 0.0203, 0.2153, 0.0154, 0.2218, 0.0106, 0.2286, 0.0067,
    0.2357, 0.0041, 0.2428, 0.0014, 0.2501, 0,      0.2574, 0,      0.9483, 0,      0.9555, 0,
    0.9622, 0.0014, 0.9682, 0.0041, 0.9742, 0.0067, 0.9795, 0.0106, 0.984,  0.0154, 0.9884, 0.0203,
    0.992,  0.0261, 0.9946, 0.0328, 0.9973, 0.0394, 0.9989, 0.0468, 0.9995, 0.0547, 1,      0.0627,
    0.9994, 0.0712, 0.9976, 0.08,   0.8249, 0.92,   0.8231, 0.9288, 0.8201, 0.9373, 0.8163, 0.9453,
    0.8125, 0.9532, 0.8078, 0.9606, 0.8025, 0.9672, 0.7971, 0.9739, 0.7911, 0.9797, 0.7847, 0.9846,
    0.7782, 0.9894, 0.7714, 0.9933, 0.7643, 0.9959, 0.7572, 0.9986, 0.7499, 1,      0.7426, 1,
    0.0517, 1,      0.0445, 1,      0.0378, 0.9986, 0.0318, 0.9959, 0.0258, 0.9933, 0.0205, 0.9894,
    0.016,  0.9846, 0.0116, 0.9797, 0.008,  0.9739, 0.0054, 0.9672, 0.0027, 0.9606, 0.0011, 0.9532,
    0.0005, 0.9453, 0,      0.9373, 0.0006, 0.9288, 0.0024, 0.92,   0.1751, 0.08};
constexpr float kOutlineDelay[] = {
    0, 0.06,   0,      0.0269, 0.0269, 0, 0.06, 0, 0.5,    0, 0.7761, 0,      1, 0.2239, 1, 0.5,
    1, 0.7761, 0.7761, 1,      0.5,    1, 0.06, 1, 0.0269, 1, 0,      0.9731, 0, 0.94,   0, 0.06};
constexpr float kOutlineDisplay[] = {
    0.182,  0.03,   0.1886, 0.0134, 0.2207, 0,      0.2537, 0,      0.7918, 0,      0.863,  0,
    0.9288, 0.0953, 0.9644, 0.25,   1,      0.4047, 1,      0.5953, 0.9644, 0.75,   0.9288, 0.9047,
    0.863,  1,      0.7918, 1,      0.2537, 1,      0.2207, 1,      0.1886, 0.9866, 0.182,  0.97,
    0.0066, 0.53,   0,      0.5134, 0,      0.4866, 0.0066, 0.47,   0.182,  0.03};
constexpr float kOutlineDocument[] = {
    0.04,   0,      0.96,   0,      0.9644, 0,      0.9687, 0.0007, 0.9726, 0.0021, 0.9766, 0.0034,
    0.9803, 0.0054, 0.9836, 0.0079, 0.9869, 0.0104, 0.9899, 0.0134, 0.9923, 0.0168, 0.9947, 0.0202,
    0.9966, 0.024,  0.998,  0.0281, 0.9993, 0.0321, 1,      0.0365, 1,      0.041,  1,      0.8205,
    0.9524, 0.8574, 0.9048, 0.9451, 0.8571, 0.968,  0.8095, 0.991,  0.7619, 1,      0.7143, 0.9918,
    0.6667, 0.9836, 0.619,  0.9584, 0.5714, 0.9252, 0.5238, 0.892,  0.4762, 0.8516, 0.4286, 0.8184,
    0.381,  0.7852, 0.3333, 0.76,   0.2857, 0.7518, 0.2381, 0.7436, 0.1905, 0.7526, 0.1429, 0.7756,
    0.0952, 0.7985, 0.0476, 0.835,  0,      0.8718, 0,      0.718,  0,      0.6359, 0,      0.5846,
    0,      0.5128, 0,      0.4103, 0,      0.3692, 0,      0.3385, 0,      0.3077, 0,      0.2769,
    0,      0.2256, 0,      0.2051, 0,      0.041,  0,      0.0365, 0.0007, 0.0321, 0.002,  0.0281,
    0.0034, 0.024,  0.0053, 0.0202, 0.0077, 0.0168, 0.0101, 0.0134, 0.0131, 0.0104, 0.0164, 0.0079,
    0.0197, 0.0054, 0.0234, 0.0034, 0.0274, 0.0021, 0.0313, 0.0007, 0.0356, 0,      0.04,   0};
constexpr float kOutlineManualInput[] = {
    0,      0.3319, 0,      0.324,  0.003,  0.3157, 0.0082, 0.3078, 0.0134, 0.2999, 0.0208, 0.2924,
    0.0297, 0.286,  0.0386, 0.2796, 0.049,  0.2743, 0.06,   0.2709, 0.94,   0.0029, 0.9466, 0.0009,
    0.953,  0,      0.959,  0.0002, 0.9649, 0.0004, 0.9705, 0.0016, 0.9754, 0.0038, 0.9804, 0.006,
    0.9848, 0.0091, 0.9884, 0.0131, 0.9921, 0.017,  0.995,  0.0217, 0.9969, 0.0272, 0.9989, 0.0326,
    1,      0.0388, 1,      0.0455, 1,      0.9391, 1,      0.9458, 0.9989, 0.9523, 0.9969, 0.9583,
    0.995,  0.9644, 0.9921, 0.97,   0.9884, 0.9751, 0.9848, 0.9801, 0.9804, 0.9846, 0.9754, 0.9882,
    0.9705, 0.9919, 0.9649, 0.9949, 0.959,  0.9969, 0.953,  0.9989, 0.9466, 1,      0.94,   1,
    0.06,   1,      0.0534, 1,      0.047,  0.9992, 0.041,  0.9978, 0.0351, 0.9964, 0.0295, 0.9944,
    0.0246, 0.9918, 0.0196, 0.9892, 0.0152, 0.9861, 0.0116, 0.9825, 0.0079, 0.979,  0.005,  0.9751,
    0.0031, 0.9708, 0.0011, 0.9666, 0,      0.9621, 0,      0.9574, 0,      0.3319};
constexpr float kOutlineMerge[] = {
    0.011,  0.0162, 0.0155, 0.0111, 0.0213, 0.0071, 0.0284, 0.0043, 0.0354, 0.0015, 0.0437,
    0,      0.0531, 0,      0.9469, 0,      0.9563, 0,      0.9646, 0.0015, 0.9716, 0.0043,
    0.9787, 0.0071, 0.9845, 0.0111, 0.989,  0.0162, 0.9934, 0.0213, 0.9965, 0.0274, 0.9982,
    0.0343, 0.9998, 0.0413, 1,      0.049,  0.9986, 0.0574, 0.9972, 0.0657, 0.9942, 0.0746,
    0.9895, 0.0839, 0.5426, 0.9648, 0.5379, 0.9741, 0.5326, 0.9815, 0.5269, 0.987,  0.5213,
    0.9926, 0.5153, 0.9963, 0.5092, 0.9981, 0.5031, 1,      0.4969, 1,      0.4908, 0.9981,
    0.4847, 0.9963, 0.4787, 0.9926, 0.4731, 0.987,  0.4674, 0.9815, 0.4621, 0.9741, 0.4574,
    0.9648, 0.0105, 0.0839, 0.0058, 0.0746, 0.0028, 0.0657, 0.0014, 0.0574, 0,      0.049,
    0.0002, 0.0413, 0.0018, 0.0343, 0.0035, 0.0274, 0.0066, 0.0213, 0.011,  0.0162};
constexpr float kOutlineMultipleDocuments[] = {
    0.034,  0.1533, 0.816,  0.1533, 0.8198, 0.1533, 0.8234, 0.1539, 0.8267, 0.155,  0.8301, 0.1562,
    0.8333, 0.1579, 0.8361, 0.16,   0.8389, 0.1621, 0.8414, 0.1646, 0.8434, 0.1675, 0.8455, 0.1704,
    0.8471, 0.1736, 0.8483, 0.177,  0.8494, 0.1805, 0.85,   0.1842, 0.85,   0.188,  0.85,   0.848,
    0.8095, 0.8792, 0.769,  0.9535, 0.7286, 0.9729, 0.6881, 0.9924, 0.6476, 1,      0.6071, 0.9931,
    0.5667, 0.9861, 0.5262, 0.9648, 0.4857, 0.9367, 0.4452, 0.9086, 0.4048, 0.8743, 0.3643, 0.8462,
    0.3238, 0.8181, 0.2833, 0.7968, 0.2429, 0.7899, 0.2024, 0.7829, 0.1619, 0.7905, 0.1214, 0.81,
    0.081,  0.8294, 0.0405, 0.8603, 0,      0.8915, 0,      0.7612, 0,      0.6917, 0,      0.6483,
    0,      0.5875, 0,      0.5006, 0,      0.4659, 0,      0.4399, 0,      0.4138, 0,      0.3877,
    0,      0.3443, 0,      0.327,  0,      0.188,  0,      0.1842, 0.0006, 0.1805, 0.0017, 0.177,
    0.0029, 0.1736, 0.0045, 0.1704, 0.0066, 0.1675, 0.0086, 0.1646, 0.0111, 0.1621, 0.0139, 0.16,
    0.0167, 0.1579, 0.0199, 0.1562, 0.0233, 0.155,  0.0266, 0.1539, 0.0302, 0.1533, 0.034,  0.1533,
    0.075,  0.1533, 0.075,  0.0204, 0.075,  0.0092, 0.084,  0,      0.095,  0,      1,      0,
    1,      0.848,  1,      0.8593, 0.991,  0.8685, 0.98,   0.8685, 0.85,   0.8685};
constexpr float kOutlineTerminator[] = {
    0, 0.5,    0,      0.2239, 0.0672, 0, 0.15, 0, 0.85,   0, 0.9328, 0,      1, 0.2239, 1, 0.5,
    1, 0.7761, 0.9328, 1,      0.85,   1, 0.15, 1, 0.0672, 1, 0,      0.7761, 0, 0.5};
constexpr float kOutlinePredefinedProcess[] = {
    0,      0.04,   0,      0.0356, 0.0007, 0.0313, 0.002,  0.0274, 0.0034, 0.0234, 0.0053, 0.0197,
    0.0077, 0.0164, 0.0101, 0.0131, 0.0131, 0.0101, 0.0164, 0.0077, 0.0197, 0.0053, 0.0234, 0.0034,
    0.0274, 0.002,  0.0313, 0.0007, 0.0356, 0,      0.04,   0,      0.96,   0,      0.9644, 0,
    0.9687, 0.0007, 0.9726, 0.002,  0.9766, 0.0034, 0.9803, 0.0053, 0.9836, 0.0077, 0.9869, 0.0101,
    0.9899, 0.0131, 0.9923, 0.0164, 0.9947, 0.0197, 0.9966, 0.0234, 0.998,  0.0274, 0.9993, 0.0313,
    1,      0.0356, 1,      0.04,   1,      0.96,   1,      0.9644, 0.9993, 0.9687, 0.998,  0.9726,
    0.9966, 0.9766, 0.9947, 0.9803, 0.9923, 0.9836, 0.9899, 0.9869, 0.9869, 0.9899, 0.9836, 0.9923,
    0.9803, 0.9947, 0.9766, 0.9966, 0.9726, 0.998,  0.9687, 0.9993, 0.9644, 1,      0.96,   1,
    0.04,   1,      0.0356, 1,      0.0313, 0.9993, 0.0274, 0.998,  0.0234, 0.9966, 0.0197, 0.9947,
    0.0164, 0.9923, 0.0131, 0.9899, 0.0101, 0.9869, 0.0077, 0.9836, 0.0053, 0.9803, 0.0034, 0.9766,
    0.002,  0.9726, 0.0007, 0.9687, 0,      0.9644, 0,      0.96,   0,      0.04,   0.1,    0,
    0.1,    0.5,    0.1,    1,      0.9,    0,      0.9,    0.5,    0.9,    1};
constexpr float kOutlinePreparation[] = {
    0.007,  0.54,   0.004,  0.5326, 0.002,  0.5237, 0.001,  0.5143, 0,      0.505,  0,      0.495,
    0.001,  0.4857, 0.002,  0.4763, 0.004,  0.4674, 0.007,  0.46,   0.1781, 0.04,   0.1811, 0.0326,
    0.1864, 0.0257, 0.193,  0.0198, 0.1997, 0.0139, 0.2078, 0.0089, 0.2164, 0.0055, 0.2251, 0.002,
    0.2343, 0,      0.2433, 0,      0.7567, 0,      0.7657, 0,      0.7749, 0.002,  0.7836, 0.0055,
    0.7922, 0.0089, 0.8003, 0.0139, 0.807,  0.0198, 0.8136, 0.0257, 0.8189, 0.0326, 0.8219, 0.04,
    0.993,  0.46,   0.996,  0.4674, 0.998,  0.4763, 0.999,  0.4857, 1,      0.495,  1,      0.505,
    0.999,  0.5143, 0.998,  0.5237, 0.996,  0.5326, 0.993,  0.54,   0.8219, 0.96,   0.8189, 0.9674,
    0.8136, 0.9743, 0.807,  0.9802, 0.8003, 0.9861, 0.7922, 0.9911, 0.7836, 0.9945, 0.7749, 0.998,
    0.7657, 1,      0.7567, 1,      0.2433, 1,      0.2343, 1,      0.2251, 0.998,  0.2164, 0.9945,
    0.2078, 0.9911, 0.1997, 0.9861, 0.193,  0.9802, 0.1864, 0.9743, 0.1811, 0.9674, 0.1781, 0.96,
    0.007,  0.54};
constexpr float kOutlineOr[] = {1, 0.5, 1,   0.7761, 0.7761, 1, 0.5, 1,   0.2239, 1,  0, 0.7761,
                                0, 0.5, 0,   0.2239, 0.2239, 0, 0.5, 0,   0.7761, 0,  1, 0.2239,
                                1, 0.5, 0.5, 0,      0.5,    1, 0,   0.5, 1,      0.5};
constexpr float kOutlineSummingJunction[] = {
    1, 0.5, 1,      0.7761, 0.7761, 1,      0.5,    1,      0.2239, 1,   0,      0.7761,
    0, 0.5, 0,      0.2239, 0.2239, 0,      0.5,    0,      0.7761, 0,   1,      0.2239,
    1, 0.5, 0.1464, 0.1464, 0.8536, 0.8536, 0.8536, 0.1464, 0.5,    0.5, 0.1464, 0.8536};
constexpr float kOutlineManualOperation[] = {
    0.1794, 0.92, 0.009,  0.08,   0,      0.0358, 0.0291, 0,      0.0739, 0,      0.9261, 0,
    0.9709, 0,    1,      0.0358, 0.991,  0.08,   0.8206, 0.92,   0.8116, 0.9642, 0.7826, 1,
    0.7557, 1,    0.2443, 1,      0.2174, 1,      0.1884, 0.9642, 0.1794, 0.92};
constexpr float kOutlineCard[] = {0.012, 0.188,  0.188,  0.012,  0.1946, 0.0054, 0.2215, 0, 0.248,
                                  0,     0.952,  0,      0.9785, 0,      1,      0.0269, 1, 0.06,
                                  1,     0.94,   1,      0.9731, 0.9731, 1,      0.94,   1, 0.06,
                                  1,     0.0269, 1,      0,      0.9785, 0,      0.952,  0, 0.248,
                                  0,     0.2215, 0.0054, 0.1946, 0.012,  0.188};
constexpr float kOutlineInternalStorage[] = {
    0.2, 0,   0.2, 1,   0, 0.2, 0, 0.05, 0, 0.0224, 0.0224, 0, 0.05, 0, 0.95, 0, 0.9888, 0, 1, 0.05,
    1,   0.2, 0,   0.2, 1, 0.2, 1, 0.95, 1, 0.9776, 0.9776, 1, 0.95, 1, 0.05, 1, 0.0112, 1, 0, 0.95,
    0,   0.2, 1,   0.2, 0, 0.2, 1, 0.2};
constexpr float kOutlineFlowchartDisplay[] = {
    0.128,  0.05,   0.1363, 0.0224, 0.1876, 0,      0.2427, 0,      0.7915, 0,      0.8628, 0,
    0.9287, 0.0953, 0.9644, 0.25,   1,      0.4047, 1,      0.5953, 0.9644, 0.75,   0.9287, 0.9047,
    0.8628, 1,      0.7915, 1,      0.2427, 1,      0.1876, 1,      0.1363, 0.9776, 0.128,  0.95,
    0.0083, 0.55,   0,      0.5224, 0,      0.4776, 0.0083, 0.45,   0.128,  0.05};
constexpr float kOutlineLoopLimit[] = {
    0.138,  0.016,  0.1446, 0.0072, 0.1751, 0,      0.206, 0,      0.794,  0,
    0.8249, 0,      0.8554, 0.0072, 0.862,  0.016,  0.988, 0.184,  0.9946, 0.1928,
    1,      0.2287, 1,      0.264,  1,      0.936,  1,     0.9713, 0.9642, 1,
    0.92,   1,      0.08,   1,      0.0358, 1,      0,     0.9713, 0,      0.936,
    0,      0.264,  0,      0.2287, 0.0054, 0.1928, 0.012, 0.184,  0.138,  0.016};
constexpr float kOutlineCollate[] = {0.4754, 0.5234, 0.4987, 0.5,    0.4754, 0.4766, 0,      0,
                                     1,      0,      0.5246, 0.4766, 0.5013, 0.5,    0.5246, 0.5234,
                                     1,      1,      0,      1,      0.4754, 0.5234};
constexpr float kOutlineActor[] = {
    0.5,  0.56,   0.3895, 0.56, 0.3,    0.4346, 0.3,  0.28, 0.3,    0.1254, 0.3895, 0,    0.5,
    0,    0.6105, 0,      0.7,  0.1254, 0.7,    0.28, 0.7,  0.4346, 0.6105, 0.56,   0.5,  0.56,
    0.5,  0.56,   0.5,    0.63, 0.5,    0.63,   0.5,  0.8,  0.5,    0.63,   0,      0.72, 0.5,
    0.63, 1,      0.72,   0.5,  0.8,    0.15,   1,    0.5,  0.8,    0.85,   1};
constexpr float kOutlineNote[] = {
    0,    0.95, 0,      0.05, 0,    0.0224, 0.0179, 0,    0.04,   0,      0.76, 0,      0.7821,
    0,    0.8,  0.0045, 0.8,  0.01, 0.8,    0.19,   0.8,  0.1955, 0.8045, 0.2,  0.81,   0.2,
    0.99, 0.2,  0.9955, 0.2,  1,    0.2179, 1,      0.24, 1,      0.96,   1,    0.9821, 0.9776,
    1,    0.95, 1,      0.05, 1,    0.0224, 1,      0,    0.9776, 0,      0.95};
constexpr float kOutlinePackage[] = {
    0,      0.2,    0.92, 0.2,  0.9642, 0.2,  1,   0.2287, 1,      0.264, 1,      0.936, 1,
    0.9713, 0.9642, 1,    0.92, 1,      0.08, 1,   0.0358, 1,      0,     0.9713, 0,     0.936,
    0,      0.2,    0,    0.2,  0,      0.04, 0,   0.0179, 0.0179, 0,     0.04,   0,     0.36,
    0,      0.3821, 0,    0.4,  0.05,   0.4,  0.2, 0,      0.2,    0,     0.2,    0.4,   0.2};
constexpr float kOutlineUseCase[] = {
    1, 0.5,    1,      0.6326, 0.9473, 0.7598, 0.8536, 0.8536, 0.7598, 0.9473, 0.6326, 1, 0.5,
    1, 0.3674, 1,      0.2402, 0.9473, 0.1464, 0.8536, 0.0527, 0.7598, 0,      0.6326, 0, 0.5,
    0, 0.3674, 0.0527, 0.2402, 0.1464, 0.1464, 0.2402, 0.0527, 0.3674, 0,      0.5,    0, 0.6326,
    0, 0.7598, 0.0527, 0.8536, 0.1464, 0.9473, 0.2402, 1,      0.3674, 1,      0.5};
constexpr float kOutlineSendSignal[] = {
    0,      0.08,   0,      0.0358, 0.0271, 0,      0.0605, 0, 0.6962, 0, 0.7297,
    0,      0.7658, 0.0179, 0.777,  0.04,   0.9889, 0.46,   1, 0.4821, 1, 0.5179,
    0.9889, 0.54,   0.777,  0.96,   0.7658, 0.9821, 0.7297, 1, 0.6962, 1, 0.0605,
    1,      0.0271, 1,      0,      0.9642, 0,      0.92,   0, 0.08};
constexpr float kOutlineReceiveSignal[] = {
    0,     0,    0.5,    0,      1,      0,      1,     0.94,   1,    0.9731, 0.9866,
    1,     0.97, 1,      0.53,   1,      0.5134, 1,     0.4866, 1,    0.47,   1,
    0,     1,    0.235,  0.577,  0.2433, 0.5621, 0.25,  0.5473, 0.25, 0.544,  0.25,
    0.456, 0.25, 0.4527, 0.2433, 0.4379, 0.235,  0.423, 0,      0};
constexpr float kOutlinePlusSign[] = {0.375, 0,     0.375, 0.375, 0,     0.375, 0,     0.625, 0.375,
                                      0.625, 0.375, 1,     0.625, 1,     0.625, 0.625, 1,     0.625,
                                      1,     0.375, 0.625, 0.375, 0.625, 0,     0.375, 0};
constexpr float kOutlineMinusSign[] = {1, 1, 1, 0, 0, 0, 0, 1, 1, 1};
constexpr float kOutlineMultiplicationSign[] = {0,   0.2, 0.3, 0.5, 0,   0.8, 0.2, 1,  0.5,
                                                0.7, 0.8, 1,   1,   0.8, 0.7, 0.5, 1,  0.2,
                                                0.8, 0,   0.5, 0.3, 0.2, 0,   0,   0.2};
constexpr float kOutlineDivisionSign[] = {
    0,      0.4,    1,   0.4, 1,      0.6,    0,    0.6,    0,      0.4,  0.65, 0.15, 0.65,
    0.2328, 0.5828, 0.3, 0.5, 0.3,    0.4172, 0.3,  0.35,   0.2328, 0.35, 0.15, 0.35, 0.0672,
    0.4172, 0,      0.5, 0,   0.5828, 0,      0.65, 0.0672, 0.65,   0.15, 0.65, 0.85, 0.65,
    0.9328, 0.5828, 1,   0.5, 1,      0.4172, 1,    0.35,   0.9328, 0.35, 0.85, 0.35, 0.7672,
    0.4172, 0.7,    0.5, 0.7, 0.5828, 0.7,    0.65, 0.7672, 0.65,   0.85};
constexpr float kOutlineEqualsSign[] = {0, 0,      1, 0,      1, 0.3529, 0, 0.3529, 0, 0,
                                        0, 0.6471, 1, 0.6471, 1, 1,      0, 1,      0, 0.6471};
constexpr float kOutlineNotEqualSign[] = {
    0.5895, 0.03,  0.6225, 0,   0.7275, 0,   0.7395, 0.03,  0.68,   0.2,  0.952,  0.2, 1,      0.23,
    1,      0.37,  0.9415, 0.4, 0.61,   0.4, 0.575,  0.5,   0.54,   0.6,  0.931,  0.6, 1,      0.63,
    1,      0.77,  0.9205, 0.8, 0.47,   0.8, 0.4403, 0.885, 0.4105, 0.97, 0.3775, 1,   0.2725, 1,
    0.2605, 0.97,  0.32,   0.8, 0.048,  0.8, 0,      0.77,  0,      0.63, 0.0585, 0.6, 0.39,   0.6,
    0.425,  0.5,   0.46,   0.4, 0.069,  0.4, 0,      0.37,  0,      0.23, 0.0795, 0.2, 0.53,   0.2,
    0.5597, 0.115, 0.5895, 0.03};

template <size_t N>
constexpr ShapeOutlineEntry Template(uint32_t type, const char* verbs, const float (&numbers)[N],
                                     WBPoint inside = {0.5f, 0.5f}) {
  return {type, Kind::kTemplate, Form::kCorners, {verbs, numbers, N, inside}};
}
constexpr ShapeOutlineEntry Polygon(uint32_t type, Form form) {
  return {type, Kind::kPolygon, form, {}};
}
constexpr ShapeOutlineEntry Ellipse(uint32_t type) {
  return {type, Kind::kEllipse, Form::kCorners, {}};
}
constexpr ShapeOutlineEntry BoxEdge(uint32_t type) {
  return {type, Kind::kBoxEdge, Form::kCorners, {}};
}
constexpr ShapeOutlineEntry NoOutline(uint32_t type) {
  return {type, Kind::kNone, Form::kCorners, {}};
}

// Every shape type, in type order.
constexpr ShapeOutlineEntry kShapeOutlines[] = {
    Polygon(1, Form::kCorners),
    Template(2, "MCLCLCLCLZ", kOutlineRoundedRectangle),
    Ellipse(3),
    Polygon(4, Form::kMidpoints),
    BoxEdge(5),
    BoxEdge(6),
    Template(7, "MLLLLLLLLLLLLLLLLLLLLZ", kOutlineCross),
    Template(8, "MCLCLCLCLCLCLCLCLCLCLZ", kOutlineStar),
    Template(9, "MCCCCCCCCCCCCCCCCCCCCCCCZ", kOutlineHeart),
    BoxEdge(10),
    Polygon(11, Form::kTriangle),
    Template(12, "MLLLCLCLLLLCLCLCLZ", kOutlineArrowRight),
    Template(13, "MLLCCLLCCLLCCLLCCLLCCLLCCLLCCZ", kOutlineCloud),
    Template(14, "MLLLCLCLCLLLLLLLCLCLCLLLLZ", kOutlineDoubleArrow),
    Template(15, "MLLLLLLLLZ", kOutlineOctagon),
    Template(16, "MLLLLLLZ", kOutlineHexagon),
    Template(17, "MLLLCLCLLLLCLCLCLZ", kOutlineArrowLeft),
    Template(18, "MCLCLCLCLCLZ", kOutlinePentagon),
    Template(19, "MLLLLLLLLLLZ", kOutlineDecagon),
    Template(20, "MLCLCLLCLCLCZMLMLMLZ", kOutlineCube),
    Template(21, "MLCLCLCLCZ", kOutlineTrapezoid),
    Template(1000, "MCLCLCLCLCLZ", kOutlineOffPageConnector),
    Template(1001, "MCCCCCLCCCCCLCCCCCLCCCCCLZ", kOutlineData),
    Polygon(1002, Form::kBarrel),
    Template(1003, "MCLCCLCLZ", kOutlineDelay),
    Template(1004, "MCLCCCLCLCLZ", kOutlineDisplay),
    Template(1005, "MLCCCCCLCCCCCCCLCLCCLCCCCCZ", kOutlineDocument, {0.5f, 0.4f}),
    Template(1006, "MCCCLCCCCCLCCCCCLCCCCCLZ", kOutlineManualInput, {0.5f, 0.6f}),
    Template(1007, "MCCLCCCCCLCCCCCLCCCZ", kOutlineMerge),
    Template(1008, "MLCCCCCLCCCCCCCLCLCCLCCCCCZMLCLLCLZ", kOutlineMultipleDocuments, {0.6f, 0.5f}),
    NoOutline(1009),
    Template(1010, "MCLCCLCZ", kOutlineTerminator),
    Template(1011, "MCCCCCLCCCCCLCCCCCLCCCCCLZMLLZMLLZ", kOutlinePredefinedProcess),
    Template(1012, "MCCCLCCCLCCCLCCCLCCCLCCCLZ", kOutlinePreparation),
    Template(1013, "MCCCCZMLZMLZ", kOutlineOr),
    Template(1014, "MCCCCZMLMLLZ", kOutlineSummingJunction),
    Template(1015, "MLCLCLCLCZ", kOutlineManualOperation),
    Template(1016, "MLCLCLCLCLCZ", kOutlineCard),
    Polygon(1017, Form::kBarrelTransposed),
    Template(1018, "MLZMLCLCLZMLCLCLZMLZ", kOutlineInternalStorage),
    Template(1019, "MCLCCCLCLCLZ", kOutlineFlowchartDisplay),
    Template(1020, "MCLCLCLCLCLCLZ", kOutlineLoopLimit),
    Template(1021, "MLLLLLLLLLLZ", kOutlineCollate),
    Template(2000, "MCCCCZMLMLMLMLMLMLZ", kOutlineActor),
    Template(2001, "MLCLCLCLCLCLCZ", kOutlineNote),
    Template(2002, "MLCLCLCLZMLCLCLZMLZ", kOutlinePackage),
    Template(2003, "MCCCCCCCCZ", kOutlineUseCase),
    Template(2004, "MCLCLCLCLCLZ", kOutlineSendSignal),
    Template(2005, "MLLLCLCLLCLCLZ", kOutlineReceiveSignal),
    Template(3000, "MLLLLLLLLLLLLZ", kOutlinePlusSign),
    Template(3001, "MLLLLZ", kOutlineMinusSign),
    Template(3002, "MLLLLLLLLLLLLZ", kOutlineMultiplicationSign),
    Template(3003, "MLLLLZMCCCCZMCCCCZ", kOutlineDivisionSign),
    Template(3004, "MLLLLZMLLLLZ", kOutlineEqualsSign, {0.5f, 0.2f}),
    Template(3005, "MLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLZ", kOutlineNotEqualSign),
};

// Verb widths: how many numbers each verb consumes.
constexpr size_t VerbNumbers(char verb) {
  switch (verb) {
    case 'M':
    case 'L':
      return 2;
    case 'C':
      return 6;
    case 'A':
      return 7;
    default:
      return 0;
  }
}

constexpr size_t ConsumedNumbers(const char* verbs) {
  size_t count = 0;
  for (; *verbs != '\0'; ++verbs) count += VerbNumbers(*verbs);
  return count;
}

constexpr bool TableIsConsistent() {
  for (size_t i = 0; i < std::size(kShapeOutlines); ++i) {
    const ShapeOutlineEntry& row = kShapeOutlines[i];
    if (i > 0 && !(kShapeOutlines[i - 1].shape_type < row.shape_type)) return false;
    if (row.kind != Kind::kTemplate) continue;
    if (ConsumedNumbers(row.path.verbs) != row.path.number_count) return false;
    if (row.path.number_count > 2 * kMaxOutlinePoints) return false;
  }
  return true;
}
static_assert(std::size(kShapeOutlines) == 55);
static_assert(TableIsConsistent(), "each verb string consumes exactly its numbers, in type order");

// The barrel's fourteen unit-square points (its curved ends at the top and bottom of the box).
constexpr WBPoint kBarrel[kMaxPolygonVertices] = {
    {0, 0.1228f},    {0.1f, 0.0491f}, {0.3f, 0.0103f}, {0.5f, 0},       {0.7f, 0.0103f},
    {0.9f, 0.0491f}, {1, 0.1228f},    {1, 0.8772f},    {0.9f, 0.9509f}, {0.7f, 0.9897f},
    {0.5f, 1},       {0.3f, 0.9897f}, {0.1f, 0.9509f}, {0, 0.8772f}};

WBPoint Midpoint(WBPoint u, WBPoint v) { return {(u.x + v.x) / 2, (u.y + v.y) / 2}; }
WBPoint Point(const float* numbers, size_t i) { return {numbers[i], numbers[i + 1]}; }

// The walk's segment from the inside point r to the test point: which side of its line a point
// lies on, and whether a point on that line lies between r and the test point. A point counts on
// the positive side or not by the sign of one expression, the same for every edge that shares
// it, so an outline that passes through a vertex on the line is crossed there exactly once and
// one that only touches it an even number of times.
struct WalkLine {
  WBPoint r;
  float dx, dy;

  float Side(WBPoint q) const { return dy * (q.x - r.x) - dx * (q.y - r.y); }
  bool Positive(WBPoint q) const { return Side(q) >= 0; }
  bool Between(WBPoint x) const {
    const float along = (x.x - r.x) * dx + (x.y - r.y) * dy;
    return along >= 0 && along <= dx * dx + dy * dy;
  }
};

uint32_t SegmentCrossings(const WalkLine& line, WBPoint p0, WBPoint p1) {
  if (line.Positive(p0) == line.Positive(p1)) return 0;
  const float s0 = line.Side(p0), s1 = line.Side(p1);
  const float f = s0 / (s0 - s1);  // the signs differ, so s0 - s1 is not 0
  return line.Between({p0.x + (p1.x - p0.x) * f, p0.y + (p1.y - p0.y) * f}) ? 1 : 0;
}

// The side changes along a curve: between its ends and the roots inside it (a root within a hair
// of an end is that end, whose side the neighbouring edge shares).
uint32_t CurveCrossings(const WalkLine& line, const CubicBezierCurve& k) {
  const auto side_coefficient = [&](WBPoint v) { return line.dy * v.x - line.dx * v.y; };
  float roots[3];
  SolveCubicInUnitInterval(side_coefficient(k.a), side_coefficient(k.b), side_coefficient(k.c),
                           line.Side(k.d), roots);
  constexpr float kEndMargin = 1e-4f;
  float knots[5] = {0};
  size_t knot_count = 1;
  for (float root : roots) {
    if (!(root > kEndMargin && root < 1 - kEndMargin)) continue;
    size_t at = knot_count++;  // insertion keeps the knots in order
    for (; at > 1 && knots[at - 1] > root; --at) knots[at] = knots[at - 1];
    knots[at] = root;
  }
  knots[knot_count++] = 1;
  const auto at = [&](float t) {
    return WBPoint{((k.a.x * t + k.b.x) * t + k.c.x) * t + k.d.x,
                   ((k.a.y * t + k.b.y) * t + k.c.y) * t + k.d.y};
  };
  uint32_t crossings = 0;
  bool side = line.Positive(k.p[0]);
  for (size_t j = 1; j < knot_count; ++j) {
    const bool inner = line.Positive(at((knots[j - 1] + knots[j]) / 2));
    // A change in the first piece happens at P0, in any later one at the knot before it.
    if (inner != side && line.Between(j == 1 ? k.p[0] : at(knots[j - 1]))) ++crossings;
    side = inner;
  }
  if (line.Positive(k.p[3]) != side && line.Between(k.p[3])) ++crossings;
  return crossings;
}

// Whether the subpath that starts with the M at verbs[0] (numbers from index start) returns to
// its first point.
bool SubpathCloses(const char* verbs, const float* numbers, size_t count, size_t start) {
  size_t end = start + VerbNumbers('M');
  for (const char* v = verbs + 1; *v != '\0' && *v != 'M'; ++v) end += VerbNumbers(*v);
  if (end > count) return false;
  const size_t last = end - 2;
  return numbers[last] == numbers[start] && numbers[last + 1] == numbers[start + 1];
}

// The walk shared by the area and the stroke test; crossings are counted only for the area.
int32_t Walk(const ShapeOutlineTemplate& path, WBPoint inside, WBPoint p, float t, bool area) {
  if (path.verbs == nullptr || path.verbs[0] != 'M' || path.numbers == nullptr) return -1;
  const float* n = path.numbers;
  const size_t count = path.number_count;
  const WBPoint r = inside;
  const WalkLine line = {r, p.x - r.x, p.y - r.y};
  size_t i = 0;
  uint32_t crossings = 0;
  bool closed = false;
  for (const char* v = path.verbs; *v != '\0'; ++v) {
    const size_t width = VerbNumbers(*v);
    if (i + width > count) break;  // a template shorter than its verbs ends there
    switch (*v) {
      case 'M':
        closed = area && SubpathCloses(v, n, count, i);
        break;
      case 'L': {
        const WBPoint p0 = Point(n, i - 2), p1 = Point(n, i);
        if (PointNearLineSegment(p0.x, p0.y, p1.x, p1.y, p, t) == 0) return 0;
        if (closed) crossings += SegmentCrossings(line, p0, p1);
        break;
      }
      case 'C': {
        CubicBezierCurve curve;
        InitCubicBezierCurve(curve, n + i - 2);
        if (CubicBezierSquaredDistance(curve, &p, nullptr) < t * t) return 0;
        if (!closed) break;
        crossings += CurveCrossings(line, curve);
        break;
      }
      default:
        break;
    }
    i += width;
  }
  if (!area) return -1;
  return crossings % 2 == 0 ? 0 : -1;
}

bool TemplateEndsHit(const ShapeOutlineTemplate& mapped, WBPoint p0, WBPoint p1, bool filled,
                     float t) {
  if (filled) {
    return WalkShapeOutline(mapped, mapped.inside, p1, t) == 0 ||
           WalkShapeOutline(mapped, mapped.inside, p0, t) == 0;
  }
  return WalkShapeOutlineStroke(mapped, p1, t) == 0 || WalkShapeOutlineStroke(mapped, p0, t) == 0;
}

// The vertex list (polygons) or the corners (box edge) that the convex tests run over.
const WBPoint* Vertices(const ShapeOutline& outline, size_t* count) {
  if (outline.kind == Kind::kPolygon) {
    *count = outline.vertex_count;
    return outline.vertices.data();
  }
  *count = outline.corners.size();
  return outline.corners.data();
}

bool PolygonEndHit(const WBPoint* vertices, size_t count, WBPoint p, float t) {
  return PointInConvexPolygon(vertices, count, p) >= 0 ||
         PointNearPolygonOutline(vertices, count, p, t) == 0;
}

// Both ends strictly inside, or both strictly outside, means the segment is not taken as touching.
bool EndsOnOneSide(int first, int second) {
  return (first == 1 && second == 1) || (first == -1 && second == -1);
}

}  // namespace

const ShapeOutlineEntry* FindShapeOutline(uint32_t shape_type) {
  const auto* end = std::end(kShapeOutlines);
  const auto* row = std::lower_bound(
      std::begin(kShapeOutlines), end, shape_type,
      [](const ShapeOutlineEntry& entry, uint32_t type) { return entry.shape_type < type; });
  if (row == end || row->shape_type != shape_type || row->kind == Kind::kNone) return nullptr;
  return row;
}

const ShapeOutlineEntry* ShapeOutlineTable(size_t* count) {
  *count = std::size(kShapeOutlines);
  return kShapeOutlines;
}

void ComputeUnitSquareTransform(const WBPoint corners[4], float out[6]) {
  out[0] = corners[1].x - corners[0].x;
  out[1] = corners[1].y - corners[0].y;
  out[2] = corners[3].x - corners[0].x;
  out[3] = corners[3].y - corners[0].y;
  out[4] = corners[0].x;
  out[5] = corners[0].y;
}

float ShapeEllipseAngle(const float world[6]) {
  const float a = world[0], b = world[1];
  const float length = std::sqrt(a * a + b * b);
  if (!(length > 0)) return 0;
  const float angle = std::acos(std::clamp(a / length, -1.0f, 1.0f));
  return b > 0 ? angle : -angle;
}

void TransformOutlinePoints(const char* verbs, float* numbers, size_t number_count,
                            const float m[6]) {
  size_t i = 0;
  const auto map = [&](size_t at) {
    const WBPoint q = ApplyTransform(m, Point(numbers, at));
    numbers[at] = q.x;
    numbers[at + 1] = q.y;
  };
  for (; *verbs != '\0'; ++verbs) {
    const size_t width = VerbNumbers(*verbs);
    if (i + width > number_count) return;
    switch (*verbs) {
      case 'M':
      case 'L':
        map(i);
        break;
      case 'C':
        map(i);
        map(i + 2);
        map(i + 4);
        break;
      case 'A':  // the middle three are arc parameters, not positions
        map(i);
        map(i + 5);
        break;
      default:
        break;
    }
    i += width;
  }
}

void BuildShapeOutline(uint32_t shape_type, const WBPoint corners[4], const float unit[6],
                       const float world[6], ShapeOutline& out) {
  out.kind = Kind::kNone;
  out.vertex_count = 0;
  std::copy(corners, corners + 4, out.corners.begin());
  const ShapeOutlineEntry* row = FindShapeOutline(shape_type);
  if (row == nullptr) return;
  out.kind = row->kind;
  switch (row->kind) {
    case Kind::kTemplate: {
      const ShapeOutlineTemplate& source = row->path;
      std::copy(source.numbers, source.numbers + source.number_count, out.numbers.begin());
      TransformOutlinePoints(source.verbs, out.numbers.data(), source.number_count, unit);
      out.path = {source.verbs, out.numbers.data(), source.number_count,
                  ApplyTransform(unit, source.inside)};
      break;
    }
    case Kind::kPolygon:
      switch (row->polygon) {
        case Form::kCorners:
          std::copy(corners, corners + 4, out.vertices.begin());
          out.vertex_count = 4;
          break;
        case Form::kMidpoints:
          for (size_t k = 0; k < 4; ++k)
            out.vertices[k] = Midpoint(corners[k], corners[(k + 1) % 4]);
          out.vertex_count = 4;
          break;
        case Form::kTriangle:
          out.vertices[0] = Midpoint(corners[0], corners[1]);
          out.vertices[1] = corners[2];
          out.vertices[2] = corners[3];
          out.vertex_count = 3;
          break;
        case Form::kBarrel:
        case Form::kBarrelTransposed:
          for (size_t k = 0; k < kMaxPolygonVertices; ++k) {
            WBPoint q = kBarrel[k];
            if (row->polygon == Form::kBarrelTransposed) q = {q.y, q.x};
            out.vertices[k] = ApplyTransform(unit, q);
          }
          out.vertex_count = kMaxPolygonVertices;
          break;
      }
      break;
    case Kind::kEllipse:
      out.angle = ShapeEllipseAngle(world);
      break;
    case Kind::kBoxEdge:
    case Kind::kNone:
      break;
  }
}

int32_t WalkShapeOutline(const ShapeOutlineTemplate& path, WBPoint inside, WBPoint p, float t) {
  return Walk(path, inside, p, t, true);
}

int32_t WalkShapeOutlineStroke(const ShapeOutlineTemplate& path, WBPoint p, float t) {
  return Walk(path, path.inside, p, t, false);
}

bool TestShapeOutlineSegment(const ShapeOutlineTemplate& path, const float m[6], WBPoint p0,
                             WBPoint p1, bool filled, float t) {
  std::array<float, 2 * kMaxOutlinePoints> numbers;
  if (path.numbers == nullptr || path.number_count > numbers.size()) return false;
  std::copy(path.numbers, path.numbers + path.number_count, numbers.begin());
  TransformOutlinePoints(path.verbs, numbers.data(), path.number_count, m);
  const ShapeOutlineTemplate mapped = {path.verbs, numbers.data(), path.number_count,
                                       ApplyTransform(m, path.inside)};
  return TemplateEndsHit(mapped, p0, p1, filled, t);
}

float ShapeStrokeAllowance(std::optional<uint32_t> line_width) {
  if (!line_width) return 0;
  return static_cast<float>((*line_width >> 1) + 3);
}

float ShapePointTolerance(float caller_tolerance, std::optional<uint32_t> line_width) {
  return caller_tolerance + ShapeStrokeAllowance(line_width);
}

float ShapeSegmentTolerance(std::optional<uint32_t> line_width) {
  return ShapeStrokeAllowance(line_width);
}

bool ShapeOutlineHitPoint(const ShapeOutline& outline, WBPoint p, float t) {
  size_t count = 0;
  const WBPoint* vertices = Vertices(outline, &count);
  switch (outline.kind) {
    case Kind::kPolygon:
      return PolygonEndHit(vertices, count, p, t);
    case Kind::kBoxEdge:
      return PointNearPolygonOutline(vertices, count, p, t) == 0;
    case Kind::kEllipse:
      return PointInEllipseBand(outline.corners.data(), p, outline.angle, t) >= 0;
    case Kind::kTemplate:
      return WalkShapeOutline(outline.path, outline.path.inside, p, t) == 0;
    case Kind::kNone:
      break;
  }
  return false;
}

bool ShapeOutlineHitSegment(const ShapeOutline& outline, WBPoint p0, WBPoint p1, bool filled,
                            float t) {
  size_t count = 0;
  const WBPoint* vertices = Vertices(outline, &count);
  switch (outline.kind) {
    case Kind::kPolygon:
      if (filled)
        return PolygonEndHit(vertices, count, p0, t) || PolygonEndHit(vertices, count, p1, t);
      return !EndsOnOneSide(PointInConvexPolygon(vertices, count, p0),
                            PointInConvexPolygon(vertices, count, p1));
    case Kind::kBoxEdge:
      return PointInConvexPolygon(vertices, count, p0) >= 0 ||
             PointInConvexPolygon(vertices, count, p1) >= 0;
    case Kind::kEllipse: {
      const int first = PointInEllipseBand(outline.corners.data(), p0, outline.angle, t);
      const int second = PointInEllipseBand(outline.corners.data(), p1, outline.angle, t);
      if (filled) return first >= 0 || second >= 0;
      return !EndsOnOneSide(first, second);
    }
    case Kind::kTemplate:
      return TemplateEndsHit(outline.path, p0, p1, filled, t);
    case Kind::kNone:
      break;
  }
  return false;
}

}  // namespace wbsdk::data
