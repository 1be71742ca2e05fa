/*
 * Tests the Corbane allocator's bookkeeping. Each block is charged to the owner that is current
 * when it is allocated, which nested OwnerScope objects set. It is credited back to that same
 * owner when freed, whoever is current then. Live and total block counts, live and peak bytes are
 * read through Stats() while the FreshOwner fixture's owner_ is current. Further tests cover
 * alignment, zero-byte requests, blocks from the runtime's own operator new, and requests that
 * malloc cannot meet.
 */
#include <algorithm>
#include <cstdint>
#include <new>
#include <random>
#include <vector>

#include "Corbane/Memory.hpp"
#include "corbane/owner_fixture.hpp"

using namespace Corbane;

namespace {

using MemoryAccounts = FreshOwner;

// Three blocks of 100 + 28 + 72 bytes give 200 live bytes, and the peak follows them to 200.
TEST_F(MemoryAccounts, ChargeLiveBlocksBytesAndPeakToTheCurrentOwner) {
  void* a = Allocate(100);
  void* b = Allocate(28);
  void* c = Allocate(72);
  EXPECT_EQ(Stats().liveBlocks, 3);
  EXPECT_EQ(Stats().liveBytes, 200);
  EXPECT_EQ(Stats().peakBytes, 200);

  // Freeing the 28-byte block leaves 172 live bytes; totalBlocks counts every allocation ever
  // made, so it stays 3.
  Free(b);
  EXPECT_EQ(Stats().liveBlocks, 2);
  EXPECT_EQ(Stats().liveBytes, 172);
  EXPECT_EQ(Stats().peakBytes, 200) << "the peak remembers the high point";
  EXPECT_EQ(Stats().totalBlocks, 3);

  // ResetPeak lowers the peak to what is live now (172), not to zero.
  ResetPeak(owner_);
  EXPECT_EQ(Stats().peakBytes, 172);
  Free(a);
  Free(c);
  EXPECT_EQ(Stats().liveBlocks, 0);
  EXPECT_EQ(Stats().liveBytes, 0);
  EXPECT_EQ(Stats().totalBlocks, 3);
}

TEST_F(MemoryAccounts, CreditAFreedBlockToTheOwnerThatAllocatedIt) {
  void* block = Allocate(64);
  // A second owner is registered so the free below runs with someone else current.
  OwnerId other = RegisterOwner("other");
  {
    OwnerScope otherScope(other);
    // The block goes back to the owner that allocated it, so the fixture's owner drops to zero and
    // "other" never shows a charge or a negative figure.
    Free(block);
  }
  EXPECT_EQ(Stats().liveBlocks, 0);
  EXPECT_EQ(Stats().liveBytes, 0);
  EXPECT_EQ(OwnerStats(other).liveBytes, 0);
  EXPECT_EQ(OwnerStats(other).liveBlocks, 0);
}

TEST_F(MemoryAccounts, OwnerScopesNestAndRestore) {
  OwnerId inner = RegisterOwner("inner");
  {
    OwnerScope first(inner);
    EXPECT_EQ(CurrentOwner(), inner);
    {
      // The host owner can be made current too; each scope's end restores the owner that was
      // current before it.
      OwnerScope second(HostOwner);
      EXPECT_EQ(CurrentOwner(), HostOwner);
    }
    EXPECT_EQ(CurrentOwner(), inner);
  }
  EXPECT_EQ(CurrentOwner(), owner_);
}

TEST_F(MemoryAccounts, OwnersAreNumberedAfterTheHostAndKeepTheirNames) {
  EXPECT_STREQ(OwnerName(HostOwner), "host");
  // The fixture's owner is numbered after the host, and the next registration takes the next
  // number.
  EXPECT_GE(owner_, 1);
  OwnerId next = RegisterOwner("Quarnel");
  EXPECT_EQ(next, owner_ + 1);
  EXPECT_STREQ(OwnerName(next), "Quarnel");
  // An id that was never handed out gives an empty name, and a negative one gives zero figures,
  // rather than failing.
  EXPECT_STREQ(OwnerName(next + 1000), "");
  EXPECT_EQ(OwnerStats(-3).liveBlocks, 0);
}

TEST_F(MemoryAccounts, ChargeTheHostWhenTheCurrentOwnerWasNeverRegistered) {
  MemoryStats hostBefore = OwnerStats(HostOwner);
  void* block = nullptr;
  {
    // With an unregistered id current, the allocation is booked to the host instead.
    OwnerScope bogus(123456);
    block = Allocate(10);
  }
  EXPECT_EQ(OwnerStats(HostOwner).liveBlocks, hostBefore.liveBlocks + 1);
  Free(block);
  EXPECT_EQ(OwnerStats(HostOwner).liveBlocks, hostBefore.liveBlocks);
}

TEST_F(MemoryAccounts, KeepEveryBlockStraightThroughManyAllocationsInAnyOrder) {
  std::vector<void*> blocks;
  // Sizes cycle through 0 to 96 bytes, so zero-byte blocks are among them.
  for (int i = 0; i < 20000; ++i) blocks.push_back(Allocate(static_cast<std::size_t>(i % 97)));
  // The fixed seed 7 gives the same free order on every run.
  std::shuffle(blocks.begin(), blocks.end(), std::mt19937(7));
  for (std::size_t i = 0; i < blocks.size() / 2; ++i) Free(blocks[i]);
  // Only the 10000 blocks in the second half are still live, and IsManaged must tell each freed
  // block from each live one.
  for (std::size_t i = 0; i < blocks.size(); ++i)
    ASSERT_EQ(IsManaged(blocks[i]), i >= blocks.size() / 2) << "block " << i;
  for (std::size_t i = blocks.size() / 2; i < blocks.size(); ++i) Free(blocks[i]);
  EXPECT_EQ(Stats().liveBlocks, 0);
  EXPECT_EQ(Stats().liveBytes, 0);
  // All 20000 allocations stay in the total after every block is freed.
  EXPECT_EQ(Stats().totalBlocks, 20000);
}

TEST_F(MemoryAccounts, AlignBlocksAsAsked) {
  // 48 is not a power of two, so it checks the rounding rule as well as the plain alignments.
  for (std::size_t alignment : {8u, 16u, 64u, 4096u, 48u}) {
    void* block = AllocateAligned(40, alignment);
    std::size_t expected = alignment == 48 ? 64 : alignment;  // rounded up to a power of two
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % expected, 0u) << alignment;
    EXPECT_TRUE(IsManaged(block));
    Free(block);
  }
  EXPECT_EQ(Stats().liveBlocks, 0);
  EXPECT_EQ(Stats().totalBlocks, 5);
}

// A zero-byte request still yields a real, distinct block that is counted as live.
TEST_F(MemoryAccounts, GiveDistinctBlocksForZeroBytes) {
  void* a = Allocate(0);
  void* b = Allocate(0);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(Stats().liveBlocks, 2);
  Free(a);
  Free(b);
}

// A plain TEST, with no fresh owner, because only IsManaged and Free of foreign or null pointers
// are checked.
TEST(MemoryForeignBlocks, PassABlockOfTheRuntimeToOperatorDelete) {
  void* runtimeBlock = ::operator new(48);
  EXPECT_FALSE(IsManaged(runtimeBlock));
  Free(runtimeBlock);  // sanitizers report it if it reaches free() or leaks
  Free(nullptr);
  EXPECT_FALSE(IsManaged(nullptr));
}

// A block that malloc cannot give is the caller's to handle, and is not booked.
TEST_F(MemoryAccounts, ABlockMallocCannotGiveThrowsOrAnswersNull) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator ends the process on a request this large";
#else
  // SIZE_MAX / 2 cannot be met; the throwing calls raise std::bad_alloc, while TryAllocate answers
  // null.
  EXPECT_THROW(Allocate(SIZE_MAX / 2), std::bad_alloc);
  EXPECT_THROW(AllocateAligned(SIZE_MAX / 2, 64), std::bad_alloc);
  EXPECT_EQ(TryAllocate(SIZE_MAX / 2), nullptr);
  // Neither the failed requests nor the null answer leave a block in the owner's counts.
  EXPECT_EQ(Stats().liveBlocks, 0);
  EXPECT_EQ(Stats().totalBlocks, 0);
#endif
}

}  // namespace
