// The figures of the shapes, as numbers in the unit square: x then y for every point (x 0 the left
// edge, 1 the right; y 0 the top, 1 the bottom), in the order a verb string consumes them ("M" and
// "L" one point, "C" three, "A" two, "Z" none). The auto-shape outlines, the whiteboard data
// model's hit outlines and the outline templates all read their figures from here, so that a
// shape, its preview and the area that hits it agree. Plain constants: nothing to include.
#pragma once

#include <cstddef>

// Two figures' numbers one after the other, for figures that share a part.
template <size_t N>
struct ShapeFigureNumbers {
  float values[N];
};
template <size_t A, size_t B>
constexpr ShapeFigureNumbers<A + B> JoinShapeFigureNumbers(const float (&first)[A],
                                                           const float (&second)[B]) {
  ShapeFigureNumbers<A + B> joined{};
  for (size_t i = 0; i < A; ++i) joined.values[i] = first[i];
  for (size_t i = 0; i < B; ++i) joined.values[A + i] = second[i];
  return joined;
}

// Rounded rectangle: corners a ninth of the width by a sixth of the height (not quite
// symmetric; every participant draws the same shape).
inline constexpr float kShapeFigureRoundedRect[] = {
    0, 0.1667, 0, 0.0729, 0.0486, 0, 0.1111, 0, 0.8889, 0, 0.9444, 0, 1, 0.0729, 1, 0.1667,
    1, 0.8333, 1, 0.9167, 0.9444, 1, 0.8889, 1, 0.1111, 1, 0.0486, 1, 0, 0.9167, 0, 0.8333,
    0, 0.1667,
};
inline constexpr char kShapeFigureRoundedRectVerbs[] = "MCLCLCLCLZ";

// Star with rounded points and notches. The auto shape plays it without a close, the whiteboard
// closes it; the last point returns to the first either way.
inline constexpr float kShapeFigureStar[] = {
    0.6621, 0.2585, 0.6682, 0.2718, 0.6805, 0.2811, 0.6949, 0.2833, 0.9102, 0.3168, 0.9732, 0.3266,
    1, 0.4056, 0.9546, 0.453, 0.7948, 0.6197, 0.7853, 0.6296, 0.781, 0.6435, 0.7831, 0.6571,
    0.8196, 0.8843, 0.8303, 0.9516, 0.7606, 1, 0.7037, 0.968, 0.5211, 0.8653, 0.508, 0.8579,
    0.492, 0.8579, 0.4789, 0.8653, 0.2963, 0.968, 0.2394, 1, 0.1697, 0.9516, 0.1804, 0.8843,
    0.2169, 0.6571, 0.219, 0.6435, 0.2147, 0.6296, 0.2052, 0.6197, 0.0454, 0.453, 0, 0.4056,
    0.0268, 0.3266, 0.0898, 0.3168, 0.3051, 0.2833, 0.3195, 0.2811, 0.3318, 0.2718, 0.3379, 0.2585,
    0.4287, 0.0616, 0.4571, 0, 0.5429, 0, 0.5713, 0.0616, 0.6621, 0.2585,
};
inline constexpr char kShapeFigureStarOpenVerbs[] = "MCLCLCLCLCLCLCLCLCLCL";
inline constexpr char kShapeFigureStarVerbs[] = "MCLCLCLCLCLCLCLCLCLCLZ";

// Off-page connector: a box ending in a point at the bottom.
inline constexpr float kShapeFigureOffPage[] = {
    0, 0.0959, 0, 0.0429, 0.0417, 0, 0.0932, 0, 0.9068, 0, 0.9583, 0, 1, 0.0429, 1, 0.0959,
    1, 0.584, 1, 0.6141, 0.9862, 0.6426, 0.9627, 0.6607, 0.5559, 0.9744, 0.5228, 1, 0.4772, 1,
    0.4441, 0.9744, 0.0373, 0.6607, 0.0138, 0.6426, 0, 0.6141, 0, 0.584, 0, 0.0959,
};
inline constexpr char kShapeFigureOffPageVerbs[] = "MCLCLCLCLCLZ";

// Data: a slanted box.
inline constexpr float kShapeFigureData[] = {
    0.0983, 0.2226, 0.1062, 0.1748, 0.1117, 0.1417, 0.1173, 0.116, 0.1229, 0.091, 0.1278, 0.0766,
    0.1336, 0.0656, 0.1457, 0.0423, 0.1621, 0.0241, 0.181, 0.0128, 0.1899, 0.0075, 0.2011, 0.0039,
    0.2197, 0.002, 0.2389, 0, 0.2632, 0, 0.2983, 0, 0.7719, 0, 0.8248, 0, 0.862, 0, 0.8906, 0.0036,
    0.9188, 0.0071, 0.9343, 0.0136, 0.9451, 0.0226, 0.9688, 0.0425, 0.9866, 0.0737, 0.9951, 0.1105,
    0.9989, 0.1274, 1, 0.1499, 0.9961, 0.1892, 0.9921, 0.2289, 0.9838, 0.2797, 0.9719, 0.3518,
    0.9017, 0.7774, 0.8938, 0.8252, 0.8883, 0.8583, 0.8827, 0.884, 0.8771, 0.909, 0.8722, 0.9234,
    0.8664, 0.9344, 0.8543, 0.9577, 0.8379, 0.9759, 0.819, 0.9872, 0.8101, 0.9925, 0.7989, 0.9961,
    0.7803, 0.998, 0.7611, 1, 0.7368, 1, 0.7017, 1, 0.2281, 1, 0.1752, 1, 0.138, 1, 0.1094, 0.9964,
    0.0812, 0.9929, 0.0657, 0.9864, 0.0549, 0.9774, 0.0312, 0.9575, 0.0134, 0.9263, 0.0049, 0.8895,
    0.0011, 0.8726, 0, 0.8501, 0.0039, 0.8108, 0.0079, 0.7711, 0.0162, 0.7203, 0.0281, 0.6482,
    0.0983, 0.2226,
};
inline constexpr char kShapeFigureDataVerbs[] = "MCCCCCLCCCCCLCCCCCLCCCCCLZ";

// Delay: square on the left, round on the right.
inline constexpr float kShapeFigureDelay[] = {
    0, 0.1078, 0, 0.0483, 0.0417, 0, 0.0932, 0, 0.5678, 0, 0.8065, 0, 1, 0.2239, 1, 0.5, 1, 0.7761,
    0.8065, 1, 0.5678, 1, 0.0932, 1, 0.0417, 1, 0, 0.9517, 0, 0.8922, 0, 0.1078,
};
inline constexpr char kShapeFigureDelayVerbs[] = "MCLCCLCLZ";

// Display: a pointed left side, a curved right side.
inline constexpr float kShapeFigureDisplay[] = {
    0.1315, 0.0549, 0.1475, 0.0207, 0.1755, 0, 0.2057, 0, 0.898, 0, 0.9588, 0, 1, 0.0827,
    0.9766, 0.1577, 0.9082, 0.3767, 0.9082, 0.6233, 0.9766, 0.8423, 1, 0.9173, 0.9588, 1, 0.898, 1,
    0.2057, 1, 0.1755, 1, 0.1475, 0.9793, 0.1315, 0.9451, 0.1214, 0.9235, 0, 0.6645, 0, 0.3355,
    0.1214, 0.0765, 0.1315, 0.0549,
};
inline constexpr char kShapeFigureDisplayVerbs[] = "MCLCCCLCLCLZ";

// Document: a page with a wavy bottom edge (near its right end a few curves of almost zero
// length).
inline constexpr float kShapeFigureDocument[] = {
    0.2288, 0, 0.7712, 0, 0.8193, 0, 0.8529, 0, 0.8791, 0.0027, 0.9047, 0.0053, 0.9194, 0.0101,
    0.9306, 0.0172, 0.9545, 0.0323, 0.974, 0.0565, 0.9861, 0.0862, 0.9918, 0.1, 0.9957, 0.1183,
    0.9978, 0.1502, 1, 0.1826, 1, 0.2243, 1, 0.2841, 1, 0.8336, 1, 0.8642, 1, 0.8852,
    0.9994, 0.9006, 0.9988, 0.9149, 0.9978, 0.9192, 0.9979, 0.9193, 0.9979, 0.9193, 0.9979, 0.9193,
    0.9979, 0.9193, 0.9922, 0.9354, 0.977, 0.9426, 0.9641, 0.9354, 0.9641, 0.9354, 0.9641, 0.9354,
    0.9641, 0.9354, 0.9641, 0.9353, 0.961, 0.9329, 0.9529, 0.9227, 0.9441, 0.9118, 0.9328, 0.8962,
    0.9163, 0.8734, 0.8524, 0.7853, 0.7905, 0.6999, 0.685, 0.6914, 0.6148, 0.7661, 0.5562, 0.8286,
    0.3951, 1, 0.1533, 0.9806, 0.0114, 0.7847, 0.004, 0.7747, 0, 0.7616, 0, 0.748, 0, 0.2841,
    0, 0.2243, 0, 0.1826, 0.0022, 0.1502, 0.0043, 0.1183, 0.0082, 0.1, 0.0139, 0.0862,
    0.026, 0.0565, 0.0455, 0.0323, 0.0694, 0.0172, 0.0806, 0.0101, 0.0953, 0.0053, 0.1209, 0.0027,
    0.1471, 0, 0.1807, 0, 0.2288, 0,
};
inline constexpr char kShapeFigureDocumentVerbs[] = "MLCCCCCLCCCCCCCLCLCCLCCCCCZ";

// Manual input: a box whose top slopes up to the right.
inline constexpr float kShapeFigureManualInput[] = {
    0, 0.591, 0, 0.4886, 0.0007, 0.4535, 0.0091, 0.4251, 0.0171, 0.3978, 0.0301, 0.3737,
    0.0469, 0.3552, 0.0643, 0.3359, 0.0887, 0.3245, 0.1606, 0.2939, 0.7029, 0.0633, 0.7633, 0.0377,
    0.8058, 0.0196, 0.8392, 0.0098, 0.8724, 0, 0.8914, 0, 0.9055, 0.0051, 0.9365, 0.0163,
    0.9633, 0.0431, 0.9804, 0.0801, 0.9882, 0.0969, 0.9939, 0.1215, 0.9969, 0.1675, 1, 0.2138,
    1, 0.2744, 1, 0.3604, 1, 0.6887, 1, 0.7542, 1, 0.7999, 0.9978, 0.8355, 0.9957, 0.8704,
    0.9918, 0.8904, 0.9861, 0.9056, 0.974, 0.9381, 0.9545, 0.9646, 0.9306, 0.9812, 0.9194, 0.9889,
    0.9047, 0.9942, 0.8791, 0.9971, 0.8529, 1, 0.8193, 1, 0.7712, 1, 0.2288, 1, 0.1807, 1,
    0.1471, 1, 0.1209, 0.9971, 0.0953, 0.9942, 0.0806, 0.9889, 0.0694, 0.9812, 0.0455, 0.9646,
    0.026, 0.9381, 0.0139, 0.9056, 0.0082, 0.8904, 0.0043, 0.8704, 0.0022, 0.8355, 0, 0.7999,
    0, 0.7542, 0, 0.6887, 0, 0.591,
};
inline constexpr char kShapeFigureManualInputVerbs[] = "MCCCLCCCCCLCCCCCLCCCCCLZ";

// Merge: a triangle pointing down, with rounded corners.
inline constexpr float kShapeFigureMerge[] = {
    0.9584, 0.0204, 0.9496, 0.0134, 0.9339, 0.007, 0.8992, 0.0035, 0.8648, 0, 0.8188, 0, 0.7533, 0,
    0.2467, 0, 0.1812, 0, 0.1352, 0, 0.1008, 0.0035, 0.0661, 0.007, 0.0504, 0.0134, 0.0416, 0.0204,
    0.019, 0.0383, 0.0044, 0.0657, 0.0012, 0.096, 0, 0.1079, 0.0026, 0.1261, 0.0168, 0.1609,
    0.0309, 0.1955, 0.0534, 0.2394, 0.0855, 0.3019, 0.3389, 0.7954, 0.372, 0.86, 0.3954, 0.9055,
    0.4157, 0.9377, 0.4362, 0.9703, 0.4494, 0.9823, 0.4594, 0.9873, 0.4852, 1, 0.5148, 1,
    0.5406, 0.9873, 0.5506, 0.9823, 0.5638, 0.9703, 0.5843, 0.9377, 0.6046, 0.9055, 0.628, 0.86,
    0.6611, 0.7954, 0.9145, 0.3019, 0.9466, 0.2394, 0.9691, 0.1955, 0.9832, 0.1609, 0.9974, 0.1261,
    1, 0.1079, 0.9988, 0.096, 0.9956, 0.0657, 0.981, 0.0383, 0.9584, 0.0204,
};
inline constexpr char kShapeFigureMergeVerbs[] = "MCCLCCCCCLCCCCCLCCCZ";

// Multiple documents: the front page, then the outline of the page behind it, which runs up the
// right edge, along the top and back over the same points.
inline constexpr float kShapeFigureMultiDoc[] = {
    0.1942, 0.181, 0.6547, 0.181, 0.6956, 0.181, 0.7241, 0.181, 0.7463, 0.1832, 0.768, 0.1853,
    0.7805, 0.1893, 0.79, 0.1951, 0.8103, 0.2075, 0.8268, 0.2273, 0.8372, 0.2516, 0.842, 0.2629,
    0.8453, 0.2779, 0.8471, 0.304, 0.8489, 0.3306, 0.8489, 0.3647, 0.8489, 0.4137, 0.8489, 0.8637,
    0.8489, 0.8888, 0.8489, 0.906, 0.8484, 0.9186, 0.8479, 0.9303, 0.8471, 0.9339, 0.8471, 0.9339,
    0.8471, 0.9339, 0.8471, 0.9339, 0.8471, 0.9339, 0.8423, 0.9471, 0.8294, 0.953, 0.8184, 0.9471,
    0.8184, 0.9471, 0.8184, 0.9471, 0.8184, 0.9471, 0.8185, 0.947, 0.8158, 0.945, 0.8089, 0.9367,
    0.8015, 0.9278, 0.7919, 0.915, 0.7779, 0.8963, 0.7236, 0.8241, 0.6711, 0.7542, 0.5816, 0.7472,
    0.5219, 0.8085, 0.4721, 0.8596, 0.3354, 1, 0.1301, 0.9841, 0.0096, 0.8237, 0.0034, 0.8154,
    0, 0.8047, 0, 0.7936, 0, 0.4137, 0, 0.3647, 0, 0.3306, 0.0018, 0.304, 0.0036, 0.2779,
    0.0069, 0.2629, 0.0118, 0.2516, 0.0221, 0.2273, 0.0386, 0.2075, 0.0589, 0.1951, 0.0684, 0.1893,
    0.0809, 0.1853, 0.1027, 0.1832, 0.1249, 0.181, 0.1534, 0.181, 0.1942, 0.181, 1, 0.6895,
    1, 0.1379, 1, 0.0617, 0.9485, 0, 0.8632, 0, 0.2227, 0, 0.8632, 0, 0.9485, 0, 1, 0.0617,
    1, 0.1379, 1, 0.6895,
};
inline constexpr char kShapeFigureMultiDocVerbs[] = "MLCCCCCLCCCCCCCLCLCCLCCCCCZMLCLLCLZ";

// Terminator: a capsule.
inline constexpr float kShapeFigureTerminator[] = {
    0, 0.5, 0, 0.2239, 0.157, 0, 0.3507, 0, 0.6493, 0, 0.843, 0, 1, 0.2239, 1, 0.5, 1, 0.7761,
    0.843, 1, 0.6493, 1, 0.3507, 1, 0.157, 1, 0, 0.7761, 0, 0.5,
};
inline constexpr char kShapeFigureTerminatorVerbs[] = "MCLCCLCZ";

// Predefined process: the rounded box; the auto shape adds two bars as single lines, the
// whiteboard as strokes through their middle, at x = 0.2 and x = 0.8 either way.
inline constexpr float kShapeFigurePredefProcessBox[] = {
    0, 0.2872, 0, 0.2268, 0, 0.1846, 0.0022, 0.1518, 0.0043, 0.1196, 0.0082, 0.1011, 0.0139, 0.0871,
    0.026, 0.0571, 0.0455, 0.0327, 0.0694, 0.0174, 0.0806, 0.0103, 0.0953, 0.0054, 0.1209, 0.0027,
    0.1471, 0, 0.1807, 0, 0.2288, 0, 0.7712, 0, 0.8193, 0, 0.8529, 0, 0.8791, 0.0027,
    0.9047, 0.0054, 0.9194, 0.0103, 0.9306, 0.0174, 0.9545, 0.0327, 0.974, 0.0571, 0.9861, 0.0871,
    0.9918, 0.1011, 0.9957, 0.1196, 0.9978, 0.1518, 1, 0.1846, 1, 0.2268, 1, 0.2872, 1, 0.7128,
    1, 0.7732, 1, 0.8154, 0.9978, 0.8482, 0.9957, 0.8804, 0.9918, 0.8989, 0.9861, 0.9129,
    0.974, 0.9429, 0.9545, 0.9673, 0.9306, 0.9826, 0.9194, 0.9897, 0.9047, 0.9946, 0.8791, 0.9973,
    0.8529, 1, 0.8193, 1, 0.7712, 1, 0.2288, 1, 0.1807, 1, 0.1471, 1, 0.1209, 0.9973,
    0.0953, 0.9946, 0.0806, 0.9897, 0.0694, 0.9826, 0.0455, 0.9673, 0.026, 0.9429, 0.0139, 0.9129,
    0.0082, 0.8989, 0.0043, 0.8804, 0.0022, 0.8482, 0, 0.8154, 0, 0.7732, 0, 0.7128, 0, 0.2872,
};
inline constexpr float kShapeFigurePredefProcessBars[] = {
    0.2, 0, 0.2, 1, 0.8, 0, 0.8, 1,
};
inline constexpr float kShapeFigurePredefProcessStrokes[] = {
    0.2, 0, 0.2, 0.5, 0.2, 1, 0.8, 0, 0.8, 0.5, 0.8, 1,
};
inline constexpr auto kShapeFigurePredefProcess =
    JoinShapeFigureNumbers(kShapeFigurePredefProcessBox, kShapeFigurePredefProcessBars);
inline constexpr auto kShapeFigurePredefProcessStroked =
    JoinShapeFigureNumbers(kShapeFigurePredefProcessBox, kShapeFigurePredefProcessStrokes);
inline constexpr char kShapeFigurePredefProcessVerbs[] = "MCCCCCLCCCCCLCCCCCLCCCCCLZMLML";
inline constexpr char kShapeFigurePredefProcessStrokedVerbs[] = "MCCCCCLCCCCCLCCCCCLCCCCCLZMLLZMLLZ";

// Preparation: a hexagon stretched sideways, with rounded corners.
inline constexpr float kShapeFigurePreparation[] = {
    0.0933, 0.1722, 0.1177, 0.0946, 0.1266, 0.0684, 0.1394, 0.0497, 0.1517, 0.0317, 0.1668, 0.018,
    0.1836, 0.0095, 0.201, 0.0008, 0.2219, 0, 0.2829, 0, 0.7171, 0, 0.7781, 0, 0.799, 0.0008,
    0.8164, 0.0095, 0.8332, 0.018, 0.8483, 0.0317, 0.8606, 0.0497, 0.8734, 0.0684, 0.8823, 0.0946,
    0.9067, 0.1722, 0.9737, 0.3849, 0.9903, 0.4376, 0.9958, 0.4558, 0.9979, 0.4738, 1, 0.4912,
    1, 0.5088, 0.9979, 0.5262, 0.9958, 0.5442, 0.9903, 0.5624, 0.9737, 0.6151, 0.9067, 0.8278,
    0.8823, 0.9054, 0.8734, 0.9316, 0.8606, 0.9503, 0.8483, 0.9683, 0.8332, 0.982, 0.8164, 0.9905,
    0.799, 0.9992, 0.7781, 1, 0.7171, 1, 0.2829, 1, 0.2219, 1, 0.201, 0.9992, 0.1836, 0.9905,
    0.1668, 0.982, 0.1517, 0.9683, 0.1394, 0.9503, 0.1266, 0.9316, 0.1177, 0.9054, 0.0933, 0.8278,
    0.0263, 0.6151, 0.0097, 0.5624, 0.0042, 0.5442, 0.0021, 0.5262, 0, 0.5088, 0, 0.4912,
    0.0021, 0.4738, 0.0042, 0.4558, 0.0097, 0.4376, 0.0263, 0.3849, 0.0933, 0.1722,
};
inline constexpr char kShapeFigurePreparationVerbs[] = "MCCCLCCCLCCCLCCCLCCCLCCCLZ";

// Cloud: seven bulges.
inline constexpr float kShapeFigureCloud[] = {
    0.8905, 0.35, 0.8904, 0.3822, 0.9104, 0.3972, 0.9641, 0.4375, 1, 0.5159, 1, 0.6054, 1, 0.7208,
    0.94, 0.8183, 0.8596, 0.8382, 0.8436, 0.8422, 0.8347, 0.8615, 0.7979, 0.9419, 0.7251, 0.9999,
    0.6387, 0.9999, 0.5929, 0.9999, 0.5507, 0.9835, 0.5156, 0.956, 0.4975, 0.9417, 0.4794, 0.9561,
    0.444, 0.9842, 0.4039, 1, 0.3613, 1, 0.2694, 1, 0.1877, 0.9258, 0.142, 0.8117, 0.1352, 0.7948,
    0.1223, 0.7881, 0.0523, 0.752, 0, 0.6498, 0, 0.5263, 0, 0.419, 0.0397, 0.3274, 0.0962, 0.2817,
    0.1091, 0.2713, 0.1135, 0.251, 0.1387, 0.1338, 0.2102, 0.0527, 0.292, 0.0527, 0.3307, 0.0527,
    0.3667, 0.0706, 0.3968, 0.1018, 0.427, 0.133, 0.4489, 0.0901, 0.4774, 0.0344, 0.5211, 0,
    0.5693, 0, 0.6207, 0, 0.6671, 0.0392, 0.6952, 0.1015, 0.7077, 0.1291, 0.7305, 0.1256,
    0.7718, 0.1194, 0.8124, 0.1374, 0.8434, 0.1805, 0.8743, 0.2234, 0.8906, 0.2844, 0.8905, 0.35,
};
inline constexpr char kShapeFigureCloudVerbs[] = "MLLCCLLCCLLCCLLCCLLCCLLCCLLCCZ";

// Arrow pointing left: rounded tip, a shaft of about half the height.
inline constexpr float kShapeFigureArrowLeft[] = {
    0.5515, 0.1996, 0.5515, 0.2413, 0.5937, 0.2413, 0.9608, 0.2413, 0.9825, 0.2413, 1, 0.2587,
    1, 0.28, 1, 0.7197, 1, 0.7411, 0.9825, 0.7584, 0.9608, 0.7584, 0.5937, 0.7584, 0.5515, 0.7584,
    0.5515, 0.8001, 0.5515, 0.9184, 0.5515, 0.9728, 0.4848, 1, 0.4459, 0.9614, 0.024, 0.5434,
    0, 0.5196, 0, 0.4811, 0.024, 0.4573, 0.4458, 0.0386, 0.4847, 0, 0.5515, 0.0272, 0.5515, 0.0816,
    0.5515, 0.1996,
};
inline constexpr char kShapeFigureArrowLeftVerbs[] = "MLLLCLCLLLLCLCLCLZ";

// Arrow pointing right.
inline constexpr float kShapeFigureArrowRight[] = {
    0.4485, 0.8004, 0.4485, 0.7587, 0.4063, 0.7587, 0.0392, 0.7587, 0.0175, 0.7587, 0, 0.7413,
    0, 0.72, 0, 0.2803, 0, 0.2589, 0.0175, 0.2416, 0.0392, 0.2416, 0.4063, 0.2416, 0.4485, 0.2416,
    0.4485, 0.1999, 0.4485, 0.0816, 0.4485, 0.0272, 0.5152, 0, 0.5541, 0.0386, 0.976, 0.4566,
    1, 0.4804, 1, 0.5189, 0.976, 0.5427, 0.5542, 0.9614, 0.5153, 1, 0.4485, 0.9728, 0.4485, 0.9184,
    0.4485, 0.8004,
};
inline constexpr char kShapeFigureArrowRightVerbs[] = "MLLLCLCLLLLCLCLCLZ";

// Arrow pointing both ways.
inline constexpr float kShapeFigureArrowLeftRight[] = {
    0.58, 0.2796, 0.6133, 0.2796, 0.6133, 0.2331, 0.6133, 0.0795, 0.6133, 0.0286, 0.6574, 0.0032,
    0.6832, 0.0392, 0.9841, 0.461, 1, 0.4832, 1, 0.5192, 0.9841, 0.5415, 0.6832, 0.9639, 0.6575, 1,
    0.6133, 0.9746, 0.6133, 0.9236, 0.6133, 0.7541, 0.6133, 0.7075, 0.58, 0.7075, 0.42, 0.7075,
    0.3867, 0.7075, 0.3867, 0.7541, 0.3867, 0.9204, 0.3867, 0.9714, 0.3425, 0.9968, 0.3168, 0.9607,
    0.0159, 0.5384, 0, 0.5161, 0, 0.4801, 0.0159, 0.4578, 0.3168, 0.0361, 0.3426, 0, 0.3867, 0.0255,
    0.3867, 0.0764, 0.3867, 0.2331, 0.3867, 0.2796, 0.42, 0.2796, 0.58, 0.2796,
};
inline constexpr char kShapeFigureArrowLeftRightVerbs[] = "MLLLCLCLCLLLLLLLCLCLCLLLLZ";

// Octagon.
inline constexpr float kShapeFigureOctagon[] = {
    0.2929, 0, 0.7071, 0, 1, 0.2929, 1, 0.7071, 0.7071, 1, 0.2929, 1, 0, 0.7071, 0, 0.2929,
    0.2929, 0,
};
inline constexpr char kShapeFigureOctagonVerbs[] = "MLLLLLLLLZ";

// Hexagon.
inline constexpr float kShapeFigureHexagon[] = {
    0, 0.5, 0.25, 0, 0.75, 0, 1, 0.5, 0.75, 1, 0.25, 1, 0, 0.5,
};
inline constexpr char kShapeFigureHexagonVerbs[] = "MLLLLLLZ";

// Pentagon with rounded corners.
inline constexpr float kShapeFigurePentagon[] = {
    0.4178, 0.0374, 0.4668, 0, 0.5332, 0, 0.5822, 0.0374, 0.9305, 0.3035, 0.9795, 0.3409, 1, 0.4073,
    0.9813, 0.4679, 0.8482, 0.8984, 0.8295, 0.959, 0.7758, 1, 0.7152, 1, 0.2848, 1, 0.2242, 1,
    0.1705, 0.959, 0.1518, 0.8984, 0.0187, 0.4679, 0, 0.4073, 0.0205, 0.3409, 0.0695, 0.3035,
    0.4178, 0.0374,
};
inline constexpr char kShapeFigurePentagonVerbs[] = "MCLCLCLCLCLZ";

// Heart, its tip at the bottom.
inline constexpr float kShapeFigureHeart[] = {
    0.5019, 0.9987, 0.5012, 0.9992, 0.5006, 0.9996, 0.5, 1, 0.4994, 0.9996, 0.4988, 0.9992,
    0.4981, 0.9987, 0.4838, 0.9889, 0.4632, 0.9744, 0.4384, 0.9556, 0.3887, 0.9179, 0.3226, 0.8634,
    0.2567, 0.7963, 0.1223, 0.6592, 0, 0.4806, 0, 0.291, 0, 0.1468, 0.0983, 0, 0.2676, 0, 0.3345, 0,
    0.3842, 0.0274, 0.4174, 0.0548, 0.4341, 0.0685, 0.4465, 0.0822, 0.4546, 0.0922, 0.4587, 0.0972,
    0.4616, 0.1012, 0.4634, 0.1038, 0.4643, 0.1051, 0.4649, 0.106, 0.4653, 0.1066, 0.4654, 0.1068,
    0.4655, 0.1069, 0.4655, 0.107, 0.4735, 0.1199, 0.4863, 0.1276, 0.5, 0.1276, 0.5137, 0.1276,
    0.5265, 0.1199, 0.5345, 0.107, 0.5345, 0.107, 0.5345, 0.1069, 0.5346, 0.1068, 0.5346, 0.1068,
    0.5347, 0.1067, 0.5347, 0.1066, 0.5351, 0.106, 0.5357, 0.1051, 0.5366, 0.1038, 0.5384, 0.1012,
    0.5413, 0.0972, 0.5454, 0.0922, 0.5535, 0.0822, 0.5659, 0.0685, 0.5826, 0.0548, 0.6158, 0.0274,
    0.6655, 0, 0.7324, 0, 0.9017, 0, 1, 0.1468, 1, 0.291, 1, 0.4806, 0.8777, 0.6592, 0.7433, 0.7963,
    0.6774, 0.8634, 0.6113, 0.9179, 0.5616, 0.9556, 0.5368, 0.9744, 0.5162, 0.9889, 0.5019, 0.9987,
};
inline constexpr char kShapeFigureHeartVerbs[] = "MCCCCCCCCCCCCCCCCCCCCCCCZ";

// Cross: one outline with extra points near its inner corners.
inline constexpr float kShapeFigureCross[] = {
    0.2818, 0.3273, 0.3273, 0.3273, 0.3273, 0.2818, 0.3273, 0, 0.6727, 0, 0.6727, 0.2818,
    0.6727, 0.3273, 0.7182, 0.3273, 1, 0.3273, 1, 0.6727, 0.7182, 0.6727, 0.6727, 0.6727,
    0.6727, 0.7182, 0.6727, 1, 0.3273, 1, 0.3273, 0.7182, 0.3273, 0.6727, 0.2818, 0.6727, 0, 0.6727,
    0, 0.3273, 0.2818, 0.3273,
};
inline constexpr char kShapeFigureCrossVerbs[] = "MLLLLLLLLLLLLLLLLLLLLZ";

// Decagon.
inline constexpr float kShapeFigureDecagon[] = {
    0.0955, 0.191, 0.3455, 0, 0.6545, 0, 0.9045, 0.191, 1, 0.5, 0.9045, 0.809, 0.6545, 1, 0.3455, 1,
    0.0955, 0.809, 0, 0.5, 0.0955, 0.191,
};
inline constexpr char kShapeFigureDecagonVerbs[] = "MLLLLLLLLLLZ";

// Cube: the outline, then three open inner edges.
inline constexpr float kShapeFigureCube[] = {
    0.9875, 0.7625, 0.7625, 0.9875, 0.7556, 0.9944, 0.7332, 1, 0.7125, 1, 0.0375, 1, 0.0168, 1,
    0, 0.9832, 0, 0.9625, 0, 0.25, 0.2375, 0.0125, 0.2444, 0.0056, 0.2668, 0, 0.2875, 0, 0.9625, 0,
    0.9832, 0, 1, 0.0168, 1, 0.0375, 1, 0.7125, 1, 0.7332, 0.9944, 0.7556, 0.9875, 0.7625,
    0.75, 0.25, 0, 0.25, 0.75, 0.25, 1, 0, 0.75, 0.25, 0.75, 1,
};
inline constexpr char kShapeFigureCubeVerbs[] = "MLCLCLLCLCLCZMLMLMLZ";

// Trapezoid with rounded corners.
inline constexpr float kShapeFigureTrapezoid[] = {
    0.0112, 0.9, 0.1742, 0.1, 0.1854, 0.0448, 0.2219, 0, 0.2556, 0, 0.7444, 0, 0.7781, 0,
    0.8146, 0.0448, 0.8258, 0.1, 0.9888, 0.9, 1, 0.9552, 0.9635, 1, 0.9073, 1, 0.0927, 1, 0.0365, 1,
    0, 0.9552, 0.0112, 0.9,
};
inline constexpr char kShapeFigureTrapezoidVerbs[] = "MLCLCLCLCZ";

// Or: a circle, then two open strokes across it.
inline constexpr float kShapeFigureOr[] = {
    1, 0.5, 1, 0.7761, 0.7761, 1, 0.5, 1, 0.2239, 1, 0, 0.7761, 0, 0.5, 0, 0.2239, 0.2239, 0,
    0.5, 0, 0.7761, 0, 1, 0.2239, 1, 0.5, 0.5, 0, 0.5, 1, 0, 0.5, 1, 0.5,
};
inline constexpr char kShapeFigureOrVerbs[] = "MCCCCZMLZMLZ";

// Summing junction: a circle, then a diagonal cross as open strokes.
inline constexpr float kShapeFigureSummingJunction[] = {
    1, 0.5, 1, 0.7761, 0.7761, 1, 0.5, 1, 0.2239, 1, 0, 0.7761, 0, 0.5, 0, 0.2239, 0.2239, 0,
    0.5, 0, 0.7761, 0, 1, 0.2239, 1, 0.5, 0.1464, 0.1464, 0.8536, 0.8536, 0.8536, 0.1464, 0.5, 0.5,
    0.1464, 0.8536,
};
inline constexpr char kShapeFigureSummingJunctionVerbs[] = "MCCCCZMLMLLZ";

// Manual operation: a trapezoid narrowing downwards.
inline constexpr float kShapeFigureManualOperation[] = {
    0.1794, 0.92, 0.009, 0.08, 0, 0.0358, 0.0291, 0, 0.0739, 0, 0.9261, 0, 0.9709, 0, 1, 0.0358,
    0.991, 0.08, 0.8206, 0.92, 0.8116, 0.9642, 0.7826, 1, 0.7557, 1, 0.2443, 1, 0.2174, 1,
    0.1884, 0.9642, 0.1794, 0.92,
};
inline constexpr char kShapeFigureManualOperationVerbs[] = "MLCLCLCLCZ";

// Card: a box with its top-left corner cut off.
inline constexpr float kShapeFigureCard[] = {
    0.012, 0.188, 0.188, 0.012, 0.1946, 0.0054, 0.2215, 0, 0.248, 0, 0.952, 0, 0.9785, 0, 1, 0.0269,
    1, 0.06, 1, 0.94, 1, 0.9731, 0.9731, 1, 0.94, 1, 0.06, 1, 0.0269, 1, 0, 0.9785, 0, 0.952,
    0, 0.248, 0, 0.2215, 0.0054, 0.1946, 0.012, 0.188,
};
inline constexpr char kShapeFigureCardVerbs[] = "MLCLCLCLCLCZ";

// Internal storage: a box with a vertical and a horizontal line near its top-left corner.
inline constexpr float kShapeFigureInternalStorage[] = {
    0.2, 0, 0.2, 1, 0, 0.2, 0, 0.05, 0, 0.0224, 0.0224, 0, 0.05, 0, 0.95, 0, 0.9888, 0, 1, 0.05,
    1, 0.2, 0, 0.2, 1, 0.2, 1, 0.95, 1, 0.9776, 0.9776, 1, 0.95, 1, 0.05, 1, 0.0112, 1, 0, 0.95,
    0, 0.2, 1, 0.2, 0, 0.2, 1, 0.2,
};
inline constexpr char kShapeFigureInternalStorageVerbs[] = "MLZMLCLCLZMLCLCLZMLZ";

// Display, flowchart form.
inline constexpr float kShapeFigureFlowchartDisplay[] = {
    0.128, 0.05, 0.1363, 0.0224, 0.1876, 0, 0.2427, 0, 0.7915, 0, 0.8628, 0, 0.9287, 0.0953,
    0.9644, 0.25, 1, 0.4047, 1, 0.5953, 0.9644, 0.75, 0.9287, 0.9047, 0.8628, 1, 0.7915, 1,
    0.2427, 1, 0.1876, 1, 0.1363, 0.9776, 0.128, 0.95, 0.0083, 0.55, 0, 0.5224, 0, 0.4776,
    0.0083, 0.45, 0.128, 0.05,
};
inline constexpr char kShapeFigureFlowchartDisplayVerbs[] = "MCLCCCLCLCLZ";

// Loop limit: a box with its two top corners cut off.
inline constexpr float kShapeFigureLoopLimit[] = {
    0.138, 0.016, 0.1446, 0.0072, 0.1751, 0, 0.206, 0, 0.794, 0, 0.8249, 0, 0.8554, 0.0072,
    0.862, 0.016, 0.988, 0.184, 0.9946, 0.1928, 1, 0.2287, 1, 0.264, 1, 0.936, 1, 0.9713, 0.9642, 1,
    0.92, 1, 0.08, 1, 0.0358, 1, 0, 0.9713, 0, 0.936, 0, 0.264, 0, 0.2287, 0.0054, 0.1928,
    0.012, 0.184, 0.138, 0.016,
};
inline constexpr char kShapeFigureLoopLimitVerbs[] = "MCLCLCLCLCLCLZ";

// Collate: two triangles meeting at their tips.
inline constexpr float kShapeFigureCollate[] = {
    0.4754, 0.5234, 0.4987, 0.5, 0.4754, 0.4766, 0, 0, 1, 0, 0.5246, 0.4766, 0.5013, 0.5,
    0.5246, 0.5234, 1, 1, 0, 1, 0.4754, 0.5234,
};
inline constexpr char kShapeFigureCollateVerbs[] = "MLLLLLLLLLLZ";

// Actor: a round head, then six open strokes for body, arms and legs.
inline constexpr float kShapeFigureActor[] = {
    0.5, 0.56, 0.3895, 0.56, 0.3, 0.4346, 0.3, 0.28, 0.3, 0.1254, 0.3895, 0, 0.5, 0, 0.6105, 0,
    0.7, 0.1254, 0.7, 0.28, 0.7, 0.4346, 0.6105, 0.56, 0.5, 0.56, 0.5, 0.56, 0.5, 0.63, 0.5, 0.63,
    0.5, 0.8, 0.5, 0.63, 0, 0.72, 0.5, 0.63, 1, 0.72, 0.5, 0.8, 0.15, 1, 0.5, 0.8, 0.85, 1,
};
inline constexpr char kShapeFigureActorVerbs[] = "MCCCCZMLMLMLMLMLMLZ";

// Note: a page with a folded top-right corner.
inline constexpr float kShapeFigureNote[] = {
    0, 0.95, 0, 0.05, 0, 0.0224, 0.0179, 0, 0.04, 0, 0.76, 0, 0.7821, 0, 0.8, 0.0045, 0.8, 0.01,
    0.8, 0.19, 0.8, 0.1955, 0.8045, 0.2, 0.81, 0.2, 0.99, 0.2, 0.9955, 0.2, 1, 0.2179, 1, 0.24,
    1, 0.96, 1, 0.9821, 0.9776, 1, 0.95, 1, 0.05, 1, 0.0224, 1, 0, 0.9776, 0, 0.95,
};
inline constexpr char kShapeFigureNoteVerbs[] = "MLCLCLCLCLCLCZ";

// Package: a tab on top of a box.
inline constexpr float kShapeFigurePackage[] = {
    0, 0.2, 0.92, 0.2, 0.9642, 0.2, 1, 0.2287, 1, 0.264, 1, 0.936, 1, 0.9713, 0.9642, 1, 0.92, 1,
    0.08, 1, 0.0358, 1, 0, 0.9713, 0, 0.936, 0, 0.2, 0, 0.2, 0, 0.04, 0, 0.0179, 0.0179, 0, 0.04, 0,
    0.36, 0, 0.3821, 0, 0.4, 0.05, 0.4, 0.2, 0, 0.2, 0, 0.2, 0.4, 0.2,
};
inline constexpr char kShapeFigurePackageVerbs[] = "MLCLCLCLZMLCLCLZMLZ";

// Use case: an ellipse of eight curves.
inline constexpr float kShapeFigureUseCase[] = {
    1, 0.5, 1, 0.6326, 0.9473, 0.7598, 0.8536, 0.8536, 0.7598, 0.9473, 0.6326, 1, 0.5, 1, 0.3674, 1,
    0.2402, 0.9473, 0.1464, 0.8536, 0.0527, 0.7598, 0, 0.6326, 0, 0.5, 0, 0.3674, 0.0527, 0.2402,
    0.1464, 0.1464, 0.2402, 0.0527, 0.3674, 0, 0.5, 0, 0.6326, 0, 0.7598, 0.0527, 0.8536, 0.1464,
    0.9473, 0.2402, 1, 0.3674, 1, 0.5,
};
inline constexpr char kShapeFigureUseCaseVerbs[] = "MCCCCCCCCZ";

// Send signal: a box pointing right.
inline constexpr float kShapeFigureSendSignal[] = {
    0, 0.08, 0, 0.0358, 0.0271, 0, 0.0605, 0, 0.6962, 0, 0.7297, 0, 0.7658, 0.0179, 0.777, 0.04,
    0.9889, 0.46, 1, 0.4821, 1, 0.5179, 0.9889, 0.54, 0.777, 0.96, 0.7658, 0.9821, 0.7297, 1,
    0.6962, 1, 0.0605, 1, 0.0271, 1, 0, 0.9642, 0, 0.92, 0, 0.08,
};
inline constexpr char kShapeFigureSendSignalVerbs[] = "MCLCLCLCLCLZ";

// Receive signal: a box with a notch in its left side.
inline constexpr float kShapeFigureReceiveSignal[] = {
    0, 0, 0.5, 0, 1, 0, 1, 0.94, 1, 0.9731, 0.9866, 1, 0.97, 1, 0.53, 1, 0.5134, 1, 0.4866, 1,
    0.47, 1, 0, 1, 0.235, 0.577, 0.2433, 0.5621, 0.25, 0.5473, 0.25, 0.544, 0.25, 0.456,
    0.25, 0.4527, 0.2433, 0.4379, 0.235, 0.423, 0, 0,
};
inline constexpr char kShapeFigureReceiveSignalVerbs[] = "MLLLCLCLLCLCLZ";

// Plus sign.
inline constexpr float kShapeFigurePlus[] = {
    0.375, 0, 0.375, 0.375, 0, 0.375, 0, 0.625, 0.375, 0.625, 0.375, 1, 0.625, 1, 0.625, 0.625,
    1, 0.625, 1, 0.375, 0.625, 0.375, 0.625, 0, 0.375, 0,
};
inline constexpr char kShapeFigurePlusVerbs[] = "MLLLLLLLLLLLLZ";

// Minus sign: the whole box.
inline constexpr float kShapeFigureMinus[] = {
    1, 1, 1, 0, 0, 0, 0, 1, 1, 1,
};
inline constexpr char kShapeFigureMinusVerbs[] = "MLLLLZ";

// Multiplication sign.
inline constexpr float kShapeFigureMultiply[] = {
    0, 0.2, 0.3, 0.5, 0, 0.8, 0.2, 1, 0.5, 0.7, 0.8, 1, 1, 0.8, 0.7, 0.5, 1, 0.2, 0.8, 0, 0.5, 0.3,
    0.2, 0, 0, 0.2,
};
inline constexpr char kShapeFigureMultiplyVerbs[] = "MLLLLLLLLLLLLZ";

// Division sign: a bar and two round dots.
inline constexpr float kShapeFigureDivide[] = {
    0, 0.4, 1, 0.4, 1, 0.6, 0, 0.6, 0, 0.4, 0.65, 0.15, 0.65, 0.2328, 0.5828, 0.3, 0.5, 0.3,
    0.4172, 0.3, 0.35, 0.2328, 0.35, 0.15, 0.35, 0.0672, 0.4172, 0, 0.5, 0, 0.5828, 0, 0.65, 0.0672,
    0.65, 0.15, 0.65, 0.85, 0.65, 0.9328, 0.5828, 1, 0.5, 1, 0.4172, 1, 0.35, 0.9328, 0.35, 0.85,
    0.35, 0.7672, 0.4172, 0.7, 0.5, 0.7, 0.5828, 0.7, 0.65, 0.7672, 0.65, 0.85,
};
inline constexpr char kShapeFigureDivideVerbs[] = "MLLLLZMCCCCZMCCCCZ";

// Equals sign: two bars.
inline constexpr float kShapeFigureEqual[] = {
    0, 0, 1, 0, 1, 0.3529, 0, 0.3529, 0, 0, 0, 0.6471, 1, 0.6471, 1, 1, 0, 1, 0, 0.6471,
};
inline constexpr char kShapeFigureEqualVerbs[] = "MLLLLZMLLLLZ";

// Not-equal sign.
inline constexpr float kShapeFigureNotEqual[] = {
    0.5895, 0.03, 0.6225, 0, 0.7275, 0, 0.7395, 0.03, 0.68, 0.2, 0.952, 0.2, 1, 0.23, 1, 0.37,
    0.9415, 0.4, 0.61, 0.4, 0.575, 0.5, 0.54, 0.6, 0.931, 0.6, 1, 0.63, 1, 0.77, 0.9205, 0.8,
    0.47, 0.8, 0.4403, 0.885, 0.4105, 0.97, 0.3775, 1, 0.2725, 1, 0.2605, 0.97, 0.32, 0.8,
    0.048, 0.8, 0, 0.77, 0, 0.63, 0.0585, 0.6, 0.39, 0.6, 0.425, 0.5, 0.46, 0.4, 0.069, 0.4,
    0, 0.37, 0, 0.23, 0.0795, 0.2, 0.53, 0.2, 0.5597, 0.115, 0.5895, 0.03,
};
inline constexpr char kShapeFigureNotEqualVerbs[] = "MLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLZ";

// Cross as two crossing bars, the horizontal one first (their union is the cross above), each
// with points where the other bar, its inner corners and the middle lie.
inline constexpr float kShapeFigureCrossBars[] = {
    0, 0.3273, 0.1409, 0.3273, 0.2818, 0.3273, 0.3273, 0.3273, 0.5, 0.3273, 0.6727, 0.3273,
    0.7182, 0.3273, 0.8591, 0.3273, 1, 0.3273, 1, 0.5, 1, 0.6727, 0.8591, 0.6727, 0.7182, 0.6727,
    0.6727, 0.6727, 0.5, 0.6727, 0.3273, 0.6727, 0.2818, 0.6727, 0.1409, 0.6727, 0, 0.6727, 0, 0.5,
    0, 0.3273, 0.6727, 0, 0.6727, 0.1409, 0.6727, 0.2818, 0.6727, 0.3273, 0.6727, 0.5,
    0.6727, 0.6727, 0.6727, 0.7182, 0.6727, 0.8591, 0.6727, 1, 0.5, 1, 0.3273, 1, 0.3273, 0.8591,
    0.3273, 0.7182, 0.3273, 0.6727, 0.3273, 0.5, 0.3273, 0.3273, 0.3273, 0.2818, 0.3273, 0.1409,
    0.3273, 0, 0.5, 0, 0.6727, 0,
};
inline constexpr char kShapeFigureCrossBarsVerbs[] = "MLLLLLLLLLLLLLLLLLLLLZMLLLLLLLLLLLLLLLLLLLLZ";

// Rectangle.
inline constexpr float kShapeFigureRectangle[] = {
    0, 0, 1, 0, 1, 1, 0, 1, 0, 0,
};
inline constexpr char kShapeFigureRectangleVerbs[] = "MLLLLZ";

// Ellipse: two half ellipses; each arc takes its radii from its first point (half the width
// and half the height).
inline constexpr float kShapeFigureEllipse[] = {
    0, 0.5, 0.5, 0.5, 1, 0.5, 0.5, 0.5, 0, 0.5,
};
inline constexpr char kShapeFigureEllipseVerbs[] = "MAA";

// Diamond.
inline constexpr float kShapeFigureDiamond[] = {
    0.5, 0, 1, 0.5, 0.5, 1, 0, 0.5, 0.5, 0,
};
inline constexpr char kShapeFigureDiamondVerbs[] = "MLLLLZ";

// Triangle: the last line returns to the start before the close.
inline constexpr float kShapeFigureTriangle[] = {
    0, 1, 1, 1, 0.5, 0, 0, 1,
};
inline constexpr char kShapeFigureTriangleVerbs[] = "MLLLZ";

// Barrel: the body with its lower arc, then the front half of the top ellipse (radii half the
// width and 0.1228 of the height).
inline constexpr float kShapeFigureBarrel[] = {
    0, 0.1228, 0, 0.8772, 0.5, 0.1228, 1, 0.8772, 1, 0.1228, 0.5, 0.1228, 0, 0.1228, 0.5, 0.1228,
    1, 0.1228,
};
inline constexpr char kShapeFigureBarrelVerbs[] = "MLALAA";

// Hard disk: the barrel on its side, caps left and right.
inline constexpr float kShapeFigureHardDisk[] = {
    0.8772, 0, 0.1228, 0, 0.1228, 0.5, 0.1228, 1, 0.8772, 1, 0.1228, 0.5, 0.8772, 0, 0.1228, 0.5,
    0.8772, 1,
};
inline constexpr char kShapeFigureHardDiskVerbs[] = "MLALAA";
