// Tests of the bounded copy's refusals and of the memory block it guards (growth, zeroing,
// replacement, ownership transfer).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/anno_mem.h"
#include "engine/bounded_copy.h"

namespace {

// Pins down what CopyBounded refuses and what it writes, then the block handling of CAnnoMem. The
// refusals run from a table over one shared arena, whose bytes must be the same afterwards. The
// CAnnoMem tests follow a block through Reserve, Assign and move, comparing the Data pointer to
// tell a kept or transferred block from a new one. Reserve and Assign answer 0 on success and 1 on
// refusal, and a refusal leaves the old block and capacity in place.
constexpr uint8_t kUntouched = 0xEE;

struct RefusalCase {
  const char* name;
  size_t dest_offset;  // into a shared 16-byte arena, so overlaps are real
  size_t src_offset;
  // The size the caller claims for the destination, which need not match the room left in the
  // arena; the ceiling rows depend on that.
  uint64_t dest_size;
  uint64_t count;
  bool null_dest;
  bool null_src;
};

class CopyBoundedRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CopyBoundedRefusal, ReturnsOneAndCopiesNothing) {
  const RefusalCase& c = GetParam();
  std::array<uint8_t, 16> arena{};
  // Each byte holds its own index, so a copy between different offsets shows. Four bytes copied
  // from offset 8 to 0, for example, would turn 0, 1, 2, 3 into 8, 9, 10, 11.
  for (size_t i = 0; i < arena.size(); ++i) arena[i] = static_cast<uint8_t>(i);
  const std::array<uint8_t, 16> before = arena;

  void* dest = c.null_dest ? nullptr : arena.data() + c.dest_offset;
  const void* src = c.null_src ? nullptr : arena.data() + c.src_offset;
  EXPECT_EQ(CopyBounded(dest, c.dest_size, src, c.count), kBoundedCopyRefused);
  EXPECT_EQ(arena, before);
}

// Each row that is not about overlap or null keeps the ranges apart at offsets 0 and 8, so that
// its sizes are the reason for the refusal. In the two one-byte overlap rows the four bytes at
// offset 0 and the four at offset 3 share just byte 3, once with the source behind and once with
// the destination behind.
INSTANTIATE_TEST_SUITE_P(
    Table, CopyBoundedRefusal,
    ::testing::Values(
        RefusalCase{"DestSizeZero", 0, 8, 0, 4, false, false},
        RefusalCase{"DestSizeOverCeiling", 0, 8, kMaxBoundedCopy + 1, 4, false, false},
        RefusalCase{"CountZero", 0, 8, 8, 0, false, false},
        RefusalCase{"CountOverCeiling", 0, 8, kMaxBoundedCopy, kMaxBoundedCopy + 1, false, false},
        RefusalCase{"CountOverDestSize", 0, 8, 3, 4, false, false},
        RefusalCase{"SamePointer", 4, 4, 8, 4, false, false},
        RefusalCase{"SourceOverlapsDestEndByOneByte", 0, 3, 8, 4, false, false},
        RefusalCase{"DestOverlapsSourceEndByOneByte", 3, 0, 8, 4, false, false},
        RefusalCase{"NullDest", 0, 8, 8, 4, true, false},
        RefusalCase{"NullSource", 0, 8, 8, 4, false, true}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(CopyBounded, CopiesAdjacentRangesAndAcceptsTheCeilingAsDestSize) {
  std::array<uint8_t, 8> arena{1, 2, 3, 4, 5, 6, 7, 8};
  // Touching but not overlapping: [0,4) and [4,8).
  EXPECT_EQ(CopyBounded(arena.data(), 4, arena.data() + 4, 4), kBoundedCopyDone);
  // The upper half 5, 6, 7, 8 lands in the lower half and stays where it was.
  EXPECT_EQ(arena, (std::array<uint8_t, 8>{5, 6, 7, 8, 5, 6, 7, 8}));

  std::array<uint8_t, 4> dest{};
  const std::array<uint8_t, 4> src{9, 9, 9, 9};
  // The ceiling itself is an accepted size, one less than the refused table row. Just four bytes
  // are written, because count and not dest_size sets the length.
  EXPECT_EQ(CopyBounded(dest.data(), kMaxBoundedCopy, src.data(), 4), kBoundedCopyDone);
  EXPECT_EQ(dest, src);
}

TEST(CopyBounded, CopiesExactlyCountBytes) {
  std::array<uint8_t, 6> dest;
  // The filler differs from the source bytes, so a write past the third byte would be seen in the
  // last three.
  dest.fill(kUntouched);
  const std::array<uint8_t, 6> src{1, 2, 3, 4, 5, 6};
  EXPECT_EQ(CopyBounded(dest.data(), dest.size(), src.data(), 3), kBoundedCopyDone);
  EXPECT_EQ(dest, (std::array<uint8_t, 6>{1, 2, 3, kUntouched, kUntouched, kUntouched}));
}

// ---- CAnnoMem ----------------------------------------------------------------------------------

bool AllZero(const uint8_t* bytes, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

TEST(CAnnoMem, ReserveKeepsOldBytesAndZeroesTheNewOnes) {
  CAnnoMem mem;
  ASSERT_EQ(mem.Reserve(8), 0u);
  EXPECT_EQ(mem.Capacity(), 8u);
  EXPECT_TRUE(AllZero(mem.Data(), 8));
  // Marks the old bytes with a non-zero value, so that after growing to 64 the 8 kept bytes can be
  // told from the 56 zeroed ones.
  std::memset(mem.Data(), 0xAB, 8);

  ASSERT_EQ(mem.Reserve(64), 0u);
  EXPECT_EQ(mem.Capacity(), 64u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(mem.Data()[i], 0xAB) << i;
  EXPECT_TRUE(AllZero(mem.Data() + 8, 56));
}

TEST(CAnnoMem, ReserveBelowCapacityChangesNothing) {
  CAnnoMem mem;
  ASSERT_EQ(mem.Reserve(32), 0u);
  // Comparing the address as well as the capacity shows that a smaller or equal request does not
  // reallocate.
  const uint8_t* block = mem.Data();
  EXPECT_EQ(mem.Reserve(16), 0u);
  EXPECT_EQ(mem.Reserve(32), 0u);
  EXPECT_EQ(mem.Data(), block);
  EXPECT_EQ(mem.Capacity(), 32u);
}

TEST(CAnnoMem, ReserveOverTheCeilingFailsAndKeepsTheBlock) {
  CAnnoMem mem;
  ASSERT_EQ(mem.Reserve(16), 0u);
  const uint8_t* block = mem.Data();
  EXPECT_EQ(mem.Reserve(kMaxBoundedCopy + 1), 1u);
  EXPECT_EQ(mem.Data(), block);
  EXPECT_EQ(mem.Capacity(), 16u);
}

TEST(CAnnoMem, AssignReplacesTheBlockByAnExactCopy) {
  CAnnoMem mem;
  // Starts with a larger block, so the capacity of 3 below shows that Assign shrinks to the exact
  // size, where Reserve would keep the 100.
  ASSERT_EQ(mem.Reserve(100), 0u);
  const std::array<uint8_t, 3> bytes{7, 8, 9};
  ASSERT_EQ(mem.Assign(bytes.data(), bytes.size()), 0u);
  EXPECT_EQ(mem.Capacity(), 3u);
  EXPECT_EQ(std::memcmp(mem.Data(), bytes.data(), 3), 0);

  // From its own block: the source must stay valid until the copy is made.
  ASSERT_EQ(mem.Assign(mem.Data() + 1, 2), 0u);
  // The block holds 7, 8, 9, so two bytes from index 1 give 8, 9. Freeing the old block before
  // copying would read released memory.
  EXPECT_EQ(mem.Capacity(), 2u);
  EXPECT_EQ(mem.Data()[0], 8);
  EXPECT_EQ(mem.Data()[1], 9);
}

TEST(CAnnoMem, AssignRefusesNullAndEmptyAndKeepsTheBlock) {
  CAnnoMem mem;
  const std::array<uint8_t, 2> bytes{1, 2};
  ASSERT_EQ(mem.Assign(bytes.data(), bytes.size()), 0u);
  const uint8_t* block = mem.Data();
  // A null source with a length and a valid source with length 0 are both refused; neither counts
  // as a request to empty the block.
  EXPECT_EQ(mem.Assign(nullptr, 2), 1u);
  EXPECT_EQ(mem.Assign(bytes.data(), 0), 1u);
  EXPECT_EQ(mem.Data(), block);
  EXPECT_EQ(mem.Capacity(), 2u);
}

TEST(CAnnoMem, MoveTransfersTheBlock) {
  CAnnoMem source;
  ASSERT_EQ(source.Reserve(10), 0u);
  const uint8_t* block = source.Data();

  CAnnoMem moved(std::move(source));
  // The same address in the new object shows that the block changed owner and was not copied. The
  // source is left with null and capacity 0, so the two do not both own it.
  EXPECT_EQ(moved.Data(), block);
  EXPECT_EQ(moved.Capacity(), 10u);
  EXPECT_EQ(source.Data(), nullptr);  // NOLINT(bugprone-use-after-move): checking the moved-from state
  EXPECT_EQ(source.Capacity(), 0u);

  CAnnoMem assigned;
  // Gives the target a block of its own first, so the move assignment has something to replace.
  ASSERT_EQ(assigned.Reserve(4), 0u);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.Data(), block);
  EXPECT_EQ(moved.Capacity(), 0u);  // NOLINT(bugprone-use-after-move)
}

}  // namespace
