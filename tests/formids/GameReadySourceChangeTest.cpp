// A mapped source rewritten on disk between two reads of the same bytes by the game-ready merge:
// the merge ends with a failure rather than trusting the second read to match the first. The
// change is made at a known moment by a page the test takes away after the objects are collected,
// whose first touch afterwards (the next record's FormID, read when the last sources of each
// object are noted) rewrites the FormID of the record before it.
#ifndef _WIN32

#include "GameReadyFixture.h"

#include "format/Headers.h"
#include "format/LittleEndian.h"
#include "format/Tag.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>
#include <csignal>
#include <cstring>

namespace {

using namespace plugin_builder;
using namespace game_ready_fixture;

std::uint8_t* gTaken = nullptr;      // the page taken away
std::uint8_t* gRewritten = nullptr;  // the FormID the first touch of it rewrites
std::size_t gPage = 0;
int gTouches = 0;

void GiveBackAndRewrite(int, siginfo_t* info, void*) {
    auto* at = static_cast<std::uint8_t*>(info->si_addr);
    if (at < gTaken || at >= gTaken + gPage) {
        std::signal(SIGSEGV, SIG_DFL);  // not the test's: crash as it would
        return;
    }
    ++gTouches;
    mprotect(gTaken, gPage, PROT_READ | PROT_WRITE);
    StoreUInt32LE(gRewritten, 0x01000999);
}

TEST(GameReadySourceChange, AFormIdReadOtherwiseWhenMergedThanWhenNotedFailsTheMerge) {
    gPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const Bytes header = HeaderRecord(Masters({"Oblivion.esm"}));
    const Bytes second = Rec("GLOB", 0x01000901, Frid(0x00001234));
    const auto file = [&](std::size_t padding) {
        return header +
               Group("GLOB", Rec("GLOB", 0x01000900, Frid(0x00001234) + Subrecord("DATA", Bytes(padding))) + second);
    };
    const std::size_t secondAt = file(0).size() - second.size();
    ASSERT_LE(secondAt, gPage);
    const Bytes bytes = file(gPage - secondAt);  // the second record starts the second page

    void* mapped = mmap(nullptr, 2 * gPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* at = static_cast<std::uint8_t*>(mapped);
    std::memcpy(at, bytes.data(), bytes.size());
    gTaken = at + gPage;
    gRewritten = at + header.size() + GroupHeaderSize + RecordFormIdOffset;
    gTouches = 0;

    struct sigaction action {};
    action.sa_sigaction = GiveBackAndRewrite;
    action.sa_flags = SA_SIGINFO;
    struct sigaction before {};
    sigaction(SIGSEGV, &action, &before);
    int located = 0;
    // The objects are collected last record first: the first record's is the last look before the
    // page goes.
    const FormIdLocator takeThePageAtTheEnd = [&](Tag type, std::span<const std::uint8_t> data,
                                                  const FormIdVisit& visit) {
        FridLocator(type, data, visit);
        if (++located == 2) mprotect(gTaken, gPage, PROT_NONE);
    };
    GameReadyRequest request;
    request.sources.push_back({"A.esp", ByteSpan(at, bytes.size()), {}, std::nullopt});
    request.groups.push_back({Tag("GLOB"), {0}});
    const Merged merged = MergeRequest(std::move(request), takeThePageAtTheEnd);
    sigaction(SIGSEGV, &before, nullptr);
    munmap(mapped, 2 * gPage);

    EXPECT_EQ(gTouches, 1);
    ASSERT_TRUE(merged.failure);
    EXPECT_EQ(*merged.failure, (MergeFailure{SourceChangedDuringMerge{}, "A.esp", std::nullopt}));
    EXPECT_EQ(merged.Why(), "A.esp: it changed on disk during the merge; open it again");
}

}  // namespace

#endif
