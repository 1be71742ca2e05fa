// An allocation that cannot be made is the caller's to handle: it throws (or
// answers null), the books stay right, and the containers stay as they were.
#include <new>

#include "Corbane/Array.hpp"
#include "Corbane/HashTable.hpp"
#include "Corbane/Memory.hpp"
#include "Corbane/UniString.hpp"
#include "corbane/owner_fixture.hpp"

using namespace Corbane;

namespace {

// Turning injection off on teardown keeps a failure armed but never reached from striking a later
// test.
class FailedAllocation : public FreshOwner {
 protected:
  ~FailedAllocation() override { FailAllocation(0); }
};

TEST_F(FailedAllocation, ThrowsOrAnswersNullAndLeavesTheBooksAsTheyWere) {
  const MemoryStats before = Stats();
  const std::int64_t counted = AllocationCount();
  // FailAllocation(n) makes the n-th allocation from here on fail, and the failure is booked with
  // its running number, its size and its owner.
  FailAllocation(1);
  EXPECT_THROW(Allocate(64), std::bad_alloc);
  EXPECT_EQ(LastInjectedFailure().number, counted + 1);
  EXPECT_EQ(LastInjectedFailure().size, 64u);
  EXPECT_EQ(LastInjectedFailure().owner, owner_);
  FailAllocation(2);
  // Here n is 2, so this first one succeeds and the next fails. The count then rises by three: the
  // failed Allocate, this one, and the failed aligned one.
  void* made = TryAllocate(8);
  EXPECT_NE(made, nullptr);
  EXPECT_EQ(TryAllocateAligned(8, 64), nullptr) << "the second one fails";
  Free(made);
  EXPECT_EQ(AllocationCount(), counted + 3) << "failed allocations are counted too";
  EXPECT_EQ(Stats().liveBlocks, before.liveBlocks);
  EXPECT_EQ(Stats().liveBytes, before.liveBytes);
  EXPECT_EQ(Stats().totalBlocks, before.totalBlocks + 1) << "only the block that was made is booked";

  // Arming and then disarming must leave nothing pending.
  FailAllocation(1);
  FailAllocation(0);
  void* after = Allocate(16);  // a failure taken back does not happen
  EXPECT_TRUE(IsManaged(after));
  Free(after);
}

// Fails every allocation of `change` in turn until it succeeds; after each
// failure `same()` must hold and the owner hold no more than before.
template <class Change, class Same>
void FailEachAllocation(OwnerId owner, Change change, Same same) {
  // n = 1 fails the first allocation `change` makes, n = 2 the second, and so on, until a run of
  // `change` finishes before reaching the armed number.
  for (std::int64_t n = 1;; ++n) {
    const std::int64_t live = OwnerStats(owner).liveBlocks;
    FailAllocation(n);
    try {
      change();
      // The armed number was never reached, so it is cleared before it can fail an allocation
      // outside `change`.
      FailAllocation(0);
      return;
    } catch (const std::bad_alloc&) {
    }
    EXPECT_TRUE(same()) << "allocation " << n;
    EXPECT_EQ(OwnerStats(owner).liveBlocks, live) << "allocation " << n << " leaked";
  }
}

TEST_F(FailedAllocation, LeavesArraysHashTablesAndStringsAsTheyWere) {
  Array<UniString> texts{UniString("one"), UniString("two"), UniString("three"), UniString("four")};
  const Array<UniString> textsBefore = texts;
  FailEachAllocation(owner_, [&] { texts.Push(UniString("a text long enough to allocate")); },
                     [&] { return texts == textsBefore; });
  EXPECT_EQ(texts.GetSize(), 5u);

  Array<UniString> copied;
  // The copy is built in a local and only moved in once complete, so a failure part way leaves
  // `copied` empty.
  FailEachAllocation(owner_, [&] { Array<UniString> copy(texts); copied = std::move(copy); },
                     [&] { return copied.IsEmpty(); });
  EXPECT_EQ(copied, texts);

  HashTable<UniString, UniString> table;
  for (int i = 0; i < 16; ++i) table.Add(UniString::Printf("key %d", i), UniString("value"));
  FailEachAllocation(owner_, [&] { table.Add(UniString("key that makes it grow"), UniString("v")); },
                     [&] { return table.GetSize() == 16 && !table.ContainsKey(UniString("key that makes it grow")); });
  HashTable<UniString, UniString> tableCopy;
  // Assignment must be all or nothing: any failure leaves the target still empty.
  FailEachAllocation(owner_, [&] { tableCopy = table; }, [&] { return tableCopy.IsEmpty(); });
  EXPECT_EQ(tableCopy.GetSize(), 17u);

  UniString text("short");
  FailEachAllocation(owner_, [&] { text.Append(UniString(" and a much longer tail that must grow it")); },
                     [&] { return text == UniString("short"); });
}

}  // namespace
