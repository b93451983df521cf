// Tree node lists: the order their operations leave behind, the events a view is told of, and the
// depth-first index kept consistent with the tree through every change.
#include "forms/ComCtrls.h"
#include "forms/SameSizePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory_resource>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Tags stored as node data, so that nodes with identical texts can be told apart ("a#2").
int Tags[10];

// Builds a tree from "F(a b(x)) G": a text per node, children in parentheses; "a#2" also sets the
// node's data to Tags[2].
void Build(TTreeNodes& nodes, const std::string& shape) {
    std::vector<TTreeNode*> parents{nullptr};
    TTreeNode* last = nullptr;
    std::string token;
    auto flush = [&] {
        if (token.empty()) return;
        const auto hash = token.find('#');
        last = nodes.AddChild(parents.back(), token.substr(0, hash));
        if (hash != std::string::npos) last->SetData(&Tags[std::stoi(token.substr(hash + 1))]);
        token.clear();
    };
    for (char c : shape) {
        if (c == ' ' || c == '(' || c == ')') flush();
        if (c == '(') parents.push_back(last);
        if (c == ')') parents.pop_back();
        if (c != ' ' && c != '(' && c != ')') token += c;
    }
    flush();
}

std::string Label(const TTreeNode* node) {
    std::string label = node->Text();
    for (int i = 0; i < 10; ++i) {
        if (node->Data() == &Tags[i]) label += "#" + std::to_string(i);
    }
    return label;
}

void DumpChildren(const TTreeNode* parent, const TTreeNodes& nodes, std::ostringstream& out) {
    const int count = parent != nullptr ? parent->Count() : nodes.TopCount();
    for (int i = 0; i < count; ++i) {
        const TTreeNode* node = parent != nullptr ? parent->Item(i) : nodes.TopItem(i);
        if (i > 0) out << ' ';
        out << Label(node);
        if (node->HasChildren()) {
            out << '(';
            DumpChildren(node, nodes, out);
            out << ')';
        }
    }
}

// The tree in the notation of Build, read through the parent/child links.
std::string Dump(const TTreeNodes& nodes) {
    std::ostringstream out;
    DumpChildren(nullptr, nodes, out);
    return out.str();
}

// A node by its path of texts, "F/b/x".
TTreeNode* Find(const TTreeNodes& nodes, const std::string& path) {
    TTreeNode* found = nullptr;
    std::istringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        TTreeNode* next = nullptr;
        const int count = found != nullptr ? found->Count() : nodes.TopCount();
        for (int i = 0; i < count && next == nullptr; ++i) {
            TTreeNode* candidate = found != nullptr ? found->Item(i) : nodes.TopItem(i);
            if (candidate->Text() == part) next = candidate;
        }
        if (next == nullptr) throw std::runtime_error("no node " + path);
        found = next;
    }
    return found;
}

// Every way of walking the tree agrees: the depth-first index, GetNext, the child links, and each
// node's Index, Level and Parent.
void ExpectConsistent(const TTreeNodes& nodes) {
    std::vector<const TTreeNode*> byLinks;
    std::function<void(const TTreeNode*, int)> visit = [&](const TTreeNode* parent, int level) {
        const int count = parent != nullptr ? parent->Count() : nodes.TopCount();
        for (int i = 0; i < count; ++i) {
            const TTreeNode* node = parent != nullptr ? parent->Item(i) : nodes.TopItem(i);
            EXPECT_EQ(node->Index(), i) << Label(node);
            EXPECT_EQ(node->Level(), level) << Label(node);
            EXPECT_EQ(node->Parent(), parent) << Label(node);
            EXPECT_EQ(node->HasChildren(), node->Count() > 0) << Label(node);
            EXPECT_EQ(node->GetFirstChild(), node->HasChildren() ? node->Item(0) : nullptr);
            EXPECT_EQ(node->GetLastChild(), node->HasChildren() ? node->Item(node->Count() - 1) : nullptr);
            byLinks.push_back(node);
            visit(node, level + 1);
        }
    };
    visit(nullptr, 0);
    ASSERT_EQ(nodes.Count(), static_cast<int>(byLinks.size()));
    const TTreeNode* next = nodes.GetFirstNode();
    for (int i = 0; i < nodes.Count(); ++i) {
        EXPECT_EQ(nodes.Item(i), byLinks[static_cast<std::size_t>(i)]) << "index " << i;
        EXPECT_EQ(next, byLinks[static_cast<std::size_t>(i)]) << "GetNext step " << i;
        if (next != nullptr) next = next->GetNext();
    }
    EXPECT_EQ(next, nullptr);
}

// Writes every announcement as a line, with the parent's child count at that moment, so that
// "before" and "after" announcements show the tree in the state a view expects.
class RecordingObserver : public TTreeObserver {
public:
    explicit RecordingObserver(TTreeNodes& nodes) : nodes_(nodes) {}
    std::vector<std::string> Events;

    void RowsInserting(TTreeNode* p, int first, int last) override { Rows("inserting", p, first, last); }
    void RowsInserted(TTreeNode* p, int first, int last) override { Rows("inserted", p, first, last); }
    void RowsRemoving(TTreeNode* p, int first, int last) override { Rows("removing", p, first, last); }
    void RowsRemoved(TTreeNode* p, int first, int last) override { Rows("removed", p, first, last); }
    void LayoutChanging() override { Events.push_back("layout changing " + Dump(nodes_)); }
    void LayoutChanged() override { Events.push_back("layout changed " + Dump(nodes_)); }
    void NodeChanged(TTreeNode* node) override { Events.push_back("changed " + Label(node)); }

private:
    void Rows(const char* what, TTreeNode* parent, int first, int last) {
        const int count = parent != nullptr ? parent->Count() : nodes_.TopCount();
        Events.push_back(std::string(what) + " " + (parent != nullptr ? parent->Text() : "top") + " " +
                         std::to_string(first) + "-" + std::to_string(last) + " of " + std::to_string(count));
    }
    TTreeNodes& nodes_;
};

struct TreeCase {
    const char* name;
    const char* before;
    std::function<void(TTreeNodes&)> act;
    const char* after;
    std::vector<std::string> events;
};

void PrintTo(const TreeCase& c, std::ostream* out) { *out << c.name; }

class TreeOperation : public testing::TestWithParam<TreeCase> {};

TEST_P(TreeOperation, LeavesTreeAndAnnouncesChange) {
    const TreeCase& c = GetParam();
    TTreeNodes nodes(nullptr);
    Build(nodes, c.before);
    ASSERT_EQ(Dump(nodes), c.before);
    ExpectConsistent(nodes);  // builds the depth-first index before the change
    RecordingObserver observer(nodes);
    nodes.SetObserver(&observer);

    c.act(nodes);

    EXPECT_EQ(Dump(nodes), c.after);
    EXPECT_EQ(observer.Events, c.events);
    ExpectConsistent(nodes);
}

// clang-format off
const TreeCase kTreeCases[] = {
    {"AddChildAtEndOfTree", "F(a b)", [](TTreeNodes& n) { n.AddChild(Find(n, "F"), "c"); }, "F(a b c)",
     {"inserting F 2-2 of 2", "inserted F 2-2 of 3"}},
    {"AddChildBeforeLaterTopNode", "F(a b) G", [](TTreeNodes& n) { n.AddChild(Find(n, "F"), "c"); }, "F(a b c) G",
     {"inserting F 2-2 of 2", "inserted F 2-2 of 3"}},
    {"AddChildUnderLastChildOfEarlierNode", "F(a(x)) G", [](TTreeNodes& n) { n.AddChild(Find(n, "F/a"), "y"); },
     "F(a(x y)) G", {"inserting a 1-1 of 1", "inserted a 1-1 of 2"}},
    {"AddChildToLeafMakesFirstChild", "F(a b)", [](TTreeNodes& n) { n.AddChild(Find(n, "F/a"), "x"); }, "F(a(x) b)",
     {"inserting a 0-0 of 0", "inserted a 0-0 of 1"}},
    {"AddChildWithoutParentAppendsTopNode", "F(a)", [](TTreeNodes& n) { n.AddChild(nullptr, "G"); }, "F(a) G",
     {"inserting top 1-1 of 1", "inserted top 1-1 of 2"}},
    {"AddToEmptyTree", "", [](TTreeNodes& n) { n.Add(nullptr, "F"); }, "F",
     {"inserting top 0-0 of 0", "inserted top 0-0 of 1"}},
    {"AddAfterLastSiblingOfFirstChild", "F(a b) G", [](TTreeNodes& n) { n.Add(Find(n, "F/a"), "x"); }, "F(a b x) G",
     {"inserting F 2-2 of 2", "inserted F 2-2 of 3"}},
    {"AddBesideTopNodeAppendsTopNode", "F(a) G", [](TTreeNodes& n) { n.Add(Find(n, "F"), "H"); }, "F(a) G H",
     {"inserting top 2-2 of 2", "inserted top 2-2 of 3"}},
    {"DeleteTakesSubtree", "F(a(x y) b) G", [](TTreeNodes& n) { Find(n, "F/a")->Delete(); }, "F(b) G",
     {"removing F 0-0 of 2", "removed F 0-0 of 1"}},
    {"DeleteLastTopNode", "F(a) G(b)", [](TTreeNodes& n) { Find(n, "G")->Delete(); }, "F(a)",
     {"removing top 1-1 of 2", "removed top 1-1 of 1"}},
    {"DeleteChildrenKeepsNode", "F(a(x) b c) G", [](TTreeNodes& n) { Find(n, "F")->DeleteChildren(); }, "F G",
     {"removing F 0-2 of 3", "removed F 0-2 of 0"}},
    {"DeleteChildrenOfLeafAnnouncesNothing", "F(a)", [](TTreeNodes& n) { Find(n, "F/a")->DeleteChildren(); }, "F(a)",
     {}},
    {"ClearRemovesEveryTopNode", "F(a) G", [](TTreeNodes& n) { n.Clear(); }, "",
     {"removing top 0-1 of 2", "removed top 0-1 of 0"}},
    {"AlphaSortOfListSortsEveryLevel", "F(c B a) b(z y)", [](TTreeNodes& n) { n.AlphaSort(); }, "b(y z) F(a B c)",
     {"layout changing F(c B a) b(z y)", "layout changed b(y z) F(a B c)"}},
    {"AlphaSortOfNodeSortsOnlyItsChildren", "F(c a(z y) b) A", [](TTreeNodes& n) { Find(n, "F")->AlphaSort(); },
     "F(a(z y) b c) A", {"layout changing F(c a(z y) b) A", "layout changed F(a(z y) b c) A"}},
    {"AlphaSortOfNodeWithRecurse", "F(c a(z y) b) A", [](TTreeNodes& n) { Find(n, "F")->AlphaSort(true); },
     "F(a(y z) b c) A", {"layout changing F(c a(z y) b) A", "layout changed F(a(y z) b c) A"}},
    {"SetTextAndSetDataAreAnnounced", "F(a)",
     [](TTreeNodes& n) {
         Find(n, "F/a")->SetText("b");
         Find(n, "F/b")->SetData(&Tags[1]);
     },
     "F(b#1)", {"changed b", "changed b#1"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, TreeOperation, testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// After a first sort, AlphaSort sorts in only what was added or renamed since; the tree must be
// what a full stable sort would make of it.
struct ResortCase {
    const char* name;
    const char* before;  // sorted before the change
    std::function<void(TTreeNodes&)> change;
    const char* after;  // after the change and another AlphaSort
};

void PrintTo(const ResortCase& c, std::ostream* out) { *out << c.name; }

class Resort : public testing::TestWithParam<ResortCase> {};

TEST_P(Resort, GivesWhatAFullSortGives) {
    TTreeNodes nodes(nullptr);
    Build(nodes, GetParam().before);
    nodes.AlphaSort();
    ExpectConsistent(nodes);
    GetParam().change(nodes);
    nodes.AlphaSort();
    EXPECT_EQ(Dump(nodes), GetParam().after);
    ExpectConsistent(nodes);
}

TTreeNode* AddTagged(TTreeNodes& nodes, TTreeNode* parent, const std::string& text, int tag) {
    TTreeNode* node = nodes.AddChild(parent, text);
    node->SetData(&Tags[tag]);
    return node;
}

// clang-format off
const ResortCase kResortCases[] = {
    {"AddedChildrenMergedIn", "F(d b) G", [](TTreeNodes& n) { n.AddChild(Find(n, "F"), "c"); n.AddChild(Find(n, "F"), "a"); },
     "F(a b c d) G"},
    {"EqualTextAddedGoesAfterSortedOnes", "F(a#1 b)", [](TTreeNodes& n) { AddTagged(n, Find(n, "F"), "a", 2); },
     "F(a#1 a#2 b)"},
    {"EqualTextsAddedKeepTheirOrder", "F(b)",
     [](TTreeNodes& n) { AddTagged(n, Find(n, "F"), "a", 1); AddTagged(n, Find(n, "F"), "a", 2); }, "F(a#1 a#2 b)"},
    {"AddedAfterEverythingStaysLast", "F(a b)", [](TTreeNodes& n) { n.AddChild(Find(n, "F"), "c"); }, "F(a b c)"},
    {"NewTopNodeInserted", "B(x) D", [](TTreeNodes& n) { n.Add(nullptr, "c"); n.Add(nullptr, "A"); }, "A B(x) c D"},
    {"ChildOfNewNodeSorted", "B", [](TTreeNodes& n) { TTreeNode* a = n.Add(nullptr, "a"); n.AddChild(a, "z"); n.AddChild(a, "y"); },
     "a(y z) B"},
    {"RenamedChildMoves", "F(a b c)", [](TTreeNodes& n) { Find(n, "F/a")->SetText("d"); }, "F(b c d)"},
    {"RenamedToEqualTextGoesAfterIt", "F(a#1 b#2 c)", [](TTreeNodes& n) { Find(n, "F/c")->SetText("a"); }, "F(a#1 a b#2)"},
    {"DeletedChildLeavesTheRestInOrder", "F(d c b a)",
     [](TTreeNodes& n) { Find(n, "F/b")->Delete(); n.AddChild(Find(n, "F"), "bb"); }, "F(a bb c d)"},
    {"DeletedParentWithUnsortedChildren", "F(a) G",
     [](TTreeNodes& n) { n.AddChild(Find(n, "F"), "0"); Find(n, "F")->Delete(); n.AddChild(Find(n, "G"), "x"); }, "G(x)"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, Resort, testing::ValuesIn(kResortCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A sort is done when the children are next read, but as it was asked: children added after it
// stay behind the sorted ones until the next sort.
TEST(Resort, ChildrenAddedAfterASortStayLastUntilTheNextSort) {
    TTreeNodes nodes(nullptr);
    Build(nodes, "F(c a) G(z y)");
    nodes.AlphaSort();
    nodes.AddChild(Find(nodes, "F"), "b");
    Find(nodes, "G")->AlphaSort();
    nodes.AddChild(Find(nodes, "G"), "x");
    nodes.AddChild(nullptr, "E");
    EXPECT_EQ(Dump(nodes), "F(a c b) G(y z x) E");
    ExpectConsistent(nodes);
    nodes.AlphaSort();
    EXPECT_EQ(Dump(nodes), "E F(a b c) G(x y z)");
}

// FindLastWithText gives what a walk over every node in index order would give last, from an
// index that follows every change after its first use.
struct FindCase {
    const char* name;
    const char* tree;
    std::function<void(TTreeNodes&)> change;  // after the first search
    const char* text;
    const char* found;  // its label, or "" for none
};

void PrintTo(const FindCase& c, std::ostream* out) { *out << c.name; }

class FindLast : public testing::TestWithParam<FindCase> {};

TEST_P(FindLast, GivesTheLastMatchInIndexOrder) {
    const FindCase& c = GetParam();
    TTreeNodes nodes(nullptr);
    Build(nodes, c.tree);
    nodes.FindLastWithText(c.text);
    c.change(nodes);
    const TTreeNode* found = nodes.FindLastWithText(c.text);
    EXPECT_EQ(found != nullptr ? Label(found) : "", c.found);
}

const auto kNoChange = [](TTreeNodes&) {};

// clang-format off
const FindCase kFindCases[] = {
    {"DeepestOfLaterSubtree", "F(a#1 b(a#2)) G", kNoChange, "a", "a#2"},
    {"TopNodeAfterEarlierChildren", "F(a#1) a#2", kNoChange, "a", "a#2"},
    {"ChildAfterItsParent", "a#1(a#2)", kNoChange, "a", "a#2"},
    {"SiblingsByPosition", "F(a#1 a#2 b)", kNoChange, "a", "a#2"},
    {"ExactBytes", "F(A#1 a#2 A#3 )", kNoChange, "A", "A#3"},
    {"None", "F(a)", kNoChange, "b", ""},
    {"FollowsSort", "F(b a#1) a#2", [](TTreeNodes& n) { n.AlphaSort(); }, "a", "a#1"},
    {"FollowsRename", "F(a#1) G(b#2)", [](TTreeNodes& n) { Find(n, "G/b")->SetText("a"); }, "a", "a#2"},
    {"ForgetsOldText", "F(a#1) G(a#2)", [](TTreeNodes& n) { Find(n, "G")->Item(0)->SetText("b"); }, "a", "a#1"},
    {"FollowsDelete", "F(a#1) G(a#2)", [](TTreeNodes& n) { Find(n, "G")->Delete(); }, "a", "a#1"},
    {"FollowsDeleteOfSubtree", "F(x(a#1))", [](TTreeNodes& n) { Find(n, "F")->DeleteChildren(); }, "a", ""},
    {"FollowsAdd", "F(a#1) G", [](TTreeNodes& n) { AddTagged(n, Find(n, "G"), "a", 2); }, "a", "a#2"},
    {"FollowsClear", "F(a#1)", [](TTreeNodes& n) { n.Clear(); AddTagged(n, nullptr, "a", 3); }, "a", "a#3"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, FindLast, testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The collation of AlphaSort: ASCII case-insensitive first, then bytes; equal texts keep their
// order.
struct CollationCase {
    const char* name;
    const char* children;
    const char* sorted;
};

void PrintTo(const CollationCase& c, std::ostream* out) { *out << c.name; }

class Collation : public testing::TestWithParam<CollationCase> {};

TEST_P(Collation, AlphaSortOrdersChildren) {
    TTreeNodes nodes(nullptr);
    Build(nodes, std::string("x(") + GetParam().children + ")");
    nodes.AlphaSort();
    EXPECT_EQ(Dump(nodes), std::string("x(") + GetParam().sorted + ")");
}

// clang-format off
const CollationCase kCollationCases[] = {
    {"LettersIgnoreCase", "b C a", "a b C"},
    {"CaseOnlyDifferenceByBytesUpperFirst", "ab aB Ab AB", "AB Ab aB ab"},
    {"PrefixBeforeLongerText", "abc ab a", "a ab abc"},
    {"PrefixBeforeLongerTextAcrossCase", "ABC ab", "ab ABC"},
    // '[' lies between 'Z' and 'a' as a byte; folded, every letter is above it.
    {"PunctuationAgainstFoldedLetters", "Z [ a", "[ a Z"},
    {"DigitsBeforeLetters", "b 10 9 A", "10 9 A b"},
    {"HighBytesAfterAscii", "\xE9t\xE9 z \xC9T\xC9", "z \xC9T\xC9 \xE9t\xE9"},
    {"EqualTextsKeepOrder", "b a#1 a#2 c a#3", "a#1 a#2 a#3 b c"},
    {"ByteOrderBeatsOriginalOrder", "b#1 a B#2", "a B#2 b#1"},
    // Long texts that differ past their first eight bytes, by case alone or before a difference of case.
    {"LongTextsDifferLate", "Mod0001ARMO07 Mod0001ARMO00 Mod0001armo03 Mod0001ARMO0", "Mod0001ARMO0 Mod0001ARMO00 Mod0001armo03 Mod0001ARMO07"},
    {"LongTextsCaseFirstThenLetter", "ABCDEFGHIJb abcdefghija", "abcdefghija ABCDEFGHIJb"},
    {"LongTextsCaseOnly", "abcdefghijklmnopQ ABCDEFGHIJKLMNOPq abcdefghijklmnopq", "ABCDEFGHIJKLMNOPq abcdefghijklmnopQ abcdefghijklmnopq"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, Collation, testing::ValuesIn(kCollationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// std::stable_sort needs a strict weak order; with the byte tie-break distinct texts never tie.
TEST(TreeTextLess, IsATotalOrderOnDistinctTexts) {
    const std::vector<std::string> texts{"", "a", "A", "ab", "aB", "Ab", "_", "[", "\xE9", "\x7F", "Z", "z0"};
    for (const auto& a : texts) {
        EXPECT_FALSE(TreeTextLess(a, a)) << a;
        for (const auto& b : texts) {
            if (a != b) {
                EXPECT_NE(TreeTextLess(a, b), TreeTextLess(b, a)) << a << " / " << b;
            }
            for (const auto& c : texts) {
                if (TreeTextLess(a, b) && TreeTextLess(b, c)) {
                    EXPECT_TRUE(TreeTextLess(a, c)) << a << " / " << b << " / " << c;
                }
            }
        }
    }
}

// Texts of bytes on both sides of every folding edge ('@' 'A' 'Z' '[', '`' 'a' 'z' '{', the high
// bytes that fold nowhere, NUL), of lengths about the eight and sixteen bytes that the sort's keys
// take in, many sharing their beginnings: AlphaSort leaves them as a stable sort by TreeTextLess
// does, first all at once, then with more sorted in.
TEST(Collation, AlphaSortIsTheStableSortByTreeTextLess) {
    const std::string bytes("@AZ[`az{0\x80\xC1\xDA\xFA", 14);
    std::mt19937 random(21);
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        std::string text = i % 3 == 0 ? std::string("Mod0001ARMOabcd") : std::string();
        const std::size_t length = random() % 20;
        while (text.size() < length || (i % 3 == 0 && text.size() < 15 + length % 4))
            text.push_back(bytes[random() % bytes.size()]);
        texts.push_back(text);
    }
    TTreeNodes nodes(nullptr);
    TTreeNode* parent = nodes.AddChild(nullptr, "x");
    std::vector<int> tags(texts.size());
    const auto expect = [&](std::size_t count) {
        std::vector<std::size_t> order(count);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return TreeTextLess(texts[a], texts[b]); });
        ASSERT_EQ(parent->Count(), static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(parent->Item(static_cast<int>(i))->Data(), &tags[order[i]]) << i;
    };
    for (std::size_t i = 0; i < 2000; ++i) nodes.AddChild(parent, texts[i])->SetData(&tags[i]);
    nodes.AlphaSort();
    expect(2000);
    for (std::size_t i = 2000; i < texts.size(); ++i) nodes.AddChild(parent, texts[i])->SetData(&tags[i]);
    nodes.AlphaSort();
    expect(texts.size());
}

// Top-level nodes whose children were sorted in (put off, as the list has no view), one of them
// with children of its own sorted in too, settled on threads: every node where reading alone puts
// it, equal texts in the order they came.
TEST(Collation, TopLevelSettledOnThreadsOrdersAsReadingDoes) {
    std::vector<int> tags(4000);
    const auto fill = [&](TTreeNodes& nodes) {
        std::mt19937 random(8);
        std::size_t tag = 0;
        for (int top = 0; top < 7; ++top) {
            TTreeNode* parent = nodes.AddChild(nullptr, "group" + std::to_string(7 - top));
            for (int i = 0; i < 500; ++i)
                nodes.AddChild(parent, "Mod" + std::to_string(random() % 200))->SetData(&tags[tag++]);
        }
        TTreeNode* inner = nodes.GetFirstNode()->GetFirstChild();
        for (int i = 0; i < 300; ++i)
            nodes.AddChild(inner, "cell" + std::to_string(random() % 50))->SetData(&tags[tag++]);
        nodes.AlphaSort();
    };
    TTreeNodes settled(nullptr), read(nullptr);
    fill(settled);
    fill(read);
    settled.SettleTopLevel(4);
    ASSERT_EQ(settled.Count(), read.Count());
    for (int i = 0; i < read.Count(); ++i) ASSERT_EQ(settled.Item(i)->Data(), read.Item(i)->Data()) << i;
}

TEST(TreeNodes, GetNextWalksDepthFirstAcrossLevels) {
    TTreeNodes nodes(nullptr);
    Build(nodes, "F(G(r s(c1 c2)) H) E(I)");
    std::string walk;
    for (TTreeNode* node = nodes.GetFirstNode(); node != nullptr; node = node->GetNext()) walk += node->Text() + " ";
    EXPECT_EQ(walk, "F G r s c1 c2 H E I ");
    EXPECT_EQ(Find(nodes, "F/G/s/c2")->GetNext(), Find(nodes, "F/H"));
    EXPECT_EQ(Find(nodes, "F/H")->GetNext(), Find(nodes, "E"));
    EXPECT_EQ(Find(nodes, "F")->GetLastChild(), Find(nodes, "F/H"));
    EXPECT_EQ(Find(nodes, "F/G/r")->GetLastChild(), nullptr);
}

TEST(TreeNodes, EmptyListHasNoNodes) {
    TTreeNodes nodes(nullptr);
    EXPECT_EQ(nodes.Count(), 0);
    EXPECT_EQ(nodes.GetFirstNode(), nullptr);
    EXPECT_THROW(nodes.Item(0), Exception);
}

TEST(TreeNodes, BadIndexThrowsLibraryException) {
    TTreeNodes nodes(nullptr);
    Build(nodes, "F(a b)");
    EXPECT_THROW(nodes.Item(3), Exception);
    EXPECT_THROW(nodes.Item(-1), Exception);
    EXPECT_THROW(Find(nodes, "F")->Item(2), Exception);
    EXPECT_EQ(nodes.Item(2)->Text(), "b");
}

// Reading by index between appends, as a loader might, sees every node where the tree has it.
TEST(TreeNodes, IndexFollowsAppendsInterleavedWithReads) {
    TTreeNodes nodes(nullptr);
    TTreeNode* file = nodes.AddChild(nullptr, "F");
    TTreeNode* early = nodes.AddChild(file, "G1");
    TTreeNode* late = nodes.AddChild(file, "G2");
    for (int i = 0; i < 5; ++i) {
        TTreeNode* atEnd = nodes.AddChild(late, "r" + std::to_string(i));
        EXPECT_EQ(nodes.Item(nodes.Count() - 1), atEnd);
        TTreeNode* inside = nodes.AddChild(early, "e" + std::to_string(i));
        EXPECT_EQ(nodes.Item(2 + i), inside);
    }
    ExpectConsistent(nodes);
}

struct SelectionCase {
    const char* name;
    const char* selected;
    std::function<void(TTreeNodes&)> act;
    bool keptSelection;
};

void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }

class SelectionOnRemoval : public testing::TestWithParam<SelectionCase> {};

class CountingControlObserver : public TControlObserver {
public:
    int Changes = 0;
    void ControlChanged(TControl&) override { ++Changes; }
};

// Removing nodes drops the tree view's selection only when the selected node is among them (or
// below one of them), and the view is told when it is dropped.
TEST_P(SelectionOnRemoval, DropsSelectionInsideRemovedNodesOnly) {
    const SelectionCase& c = GetParam();
    TTreeView view(nullptr);
    Build(*view.Items(), "F(a(x y) b) G(c)");
    TTreeNode* selected = Find(*view.Items(), c.selected);
    view.SetSelected(selected);
    CountingControlObserver observer;
    view.SetObserver(&observer);

    c.act(*view.Items());

    EXPECT_EQ(view.Selected(), c.keptSelection ? selected : nullptr);
    EXPECT_EQ(observer.Changes, c.keptSelection ? 0 : 1);
}

// clang-format off
const SelectionCase kSelectionCases[] = {
    {"DeleteOfSelectedNode", "F/a", [](TTreeNodes& n) { Find(n, "F/a")->Delete(); }, false},
    {"DeleteOfAncestor", "F/a/y", [](TTreeNodes& n) { Find(n, "F")->Delete(); }, false},
    {"DeleteOfSibling", "F/b", [](TTreeNodes& n) { Find(n, "F/a")->Delete(); }, true},
    {"DeleteOfChild", "F/a", [](TTreeNodes& n) { Find(n, "F/a/x")->Delete(); }, true},
    {"DeleteOfOtherTopNode", "F/a/x", [](TTreeNodes& n) { Find(n, "G")->Delete(); }, true},
    {"DeleteChildrenOfSelectedNode", "F", [](TTreeNodes& n) { Find(n, "F")->DeleteChildren(); }, true},
    {"DeleteChildrenOfAncestor", "F/a/x", [](TTreeNodes& n) { Find(n, "F")->DeleteChildren(); }, false},
    {"DeleteChildrenOfSiblingWithSameIndex", "G/c", [](TTreeNodes& n) { Find(n, "F")->DeleteChildren(); }, true},
    {"Clear", "G/c", [](TTreeNodes& n) { n.Clear(); }, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, SelectionOnRemoval, testing::ValuesIn(kSelectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Plain new and delete, counting the bytes out.
class CountingMemory : public std::pmr::memory_resource {
public:
    std::size_t out = 0;
    std::size_t largest = 0;  // the largest block asked for

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        out += bytes;
        largest = std::max(largest, bytes);
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
        out -= bytes;
        std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

// A program that made its own default memory resource: the nodes are pooled in its blocks, a
// deleted node's place is taken again, and everything goes back when the list goes.
TEST(NodeMemory, PoolsNodesInTheDefaultResourceAndGivesAllBack) {
    CountingMemory memory;
    std::pmr::memory_resource* const before = std::pmr::set_default_resource(&memory);
    {
        TTreeView view(nullptr);
        TTreeNodes& nodes = *view.Items();
        Build(nodes, "F(a b(x y) c) G(d)");
        TTreeNode* many = nodes.AddChild(Find(nodes, "G"), "many");
        for (int i = 0; i < 5000; ++i) nodes.AddChild(many, std::to_string(i));
        const std::size_t filled = memory.out;
        EXPECT_GT(filled, 0u);
        many->DeleteChildren();
        Find(nodes, "F/b")->Delete();
        for (int i = 0; i < 5000; ++i) nodes.AddChild(many, std::to_string(-i));
        EXPECT_EQ(memory.out, filled);
        EXPECT_EQ(nodes.Count(), 5000 + 6);  // F a c G d many
        ExpectConsistent(nodes);
    }
    EXPECT_EQ(memory.out, 0u);
    std::pmr::set_default_resource(before);
}

// The pool under the nodes: blocks apart and aligned however many chunks they take, a block given
// back given out again, other sizes left to upstream, and everything back to upstream at the end.
TEST(NodeMemory, SameSizePoolGivesBlocksApartAndTakesThemBack) {
    CountingMemory upstream;
    {
        SameSizePool pool(24, 8, &upstream);
        std::vector<char*> blocks;
        for (int i = 0; i < 5000; ++i) blocks.push_back(static_cast<char*>(pool.allocate(24, 8)));
        std::vector<char*> sorted = blocks;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sorted[i]) % 8, 0u);
            if (i > 0) {
                EXPECT_GE(sorted[i] - sorted[i - 1], 24);
            }
        }
        const std::size_t chunks = upstream.out;
        EXPECT_GE(chunks, 5000u * 24);
        pool.deallocate(blocks[7], 24, 8);
        pool.deallocate(blocks[3], 24, 8);
        EXPECT_EQ(pool.allocate(24, 8), blocks[3]);
        EXPECT_EQ(pool.allocate(16, 8), blocks[7]);  // a smaller block fits one of its blocks
        void* large = pool.allocate(100, 8);
        EXPECT_EQ(upstream.out, chunks + 100);
        pool.deallocate(large, 100, 8);
        EXPECT_EQ(upstream.out, chunks);
    }
    EXPECT_EQ(upstream.out, 0u);
}

// Chunks grow to a large page (2 MB) and no further, whatever the block size: a chunk a byte
// larger would have a second large page cleared for that byte.
TEST(NodeMemory, SameSizePoolChunksFitInALargePage) {
    constexpr std::size_t largePage = std::size_t{2} << 20;
    for (const std::size_t size : {std::size_t{24}, std::size_t{152}, std::size_t{1000}}) {
        CountingMemory upstream;
        SameSizePool pool(size, 8, &upstream);
        for (std::size_t i = 0; i < 4 * largePage / size; ++i) static_cast<void>(pool.allocate(size, 8));
        EXPECT_LE(upstream.largest, largePage) << size;
        EXPECT_GT(upstream.largest, largePage - size) << size;
    }
}

}  // namespace
