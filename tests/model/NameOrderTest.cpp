#include "model/NameOrder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(NameOrder, NamesCompareCaseAsideCharacterByCharacter) {
    // The program runs under the user's locale, which the toolkit sets at
    // its start; beyond ASCII, letters fold by it.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(nullptr, std::setlocale(LC_CTYPE, "C.UTF-8"));
    struct Case {
        wchar_t prefixA;
        const wchar_t* a;
        wchar_t prefixB;
        const wchar_t* b;
        int expected;
    };
    const Case cases[] = {
        {0, L"apple", 0, L"Banana", -1},
        {0, L"B", 0, L"a", 1},
        {0, L"abc", 0, L"ABC", 0},
        {0, L"ab", 0, L"abc", -1}, // a name before the longer one it starts
        {0, L"abc", 0, L"ab", 1},
        {0, L"", 0, L"a", -1},
        {0, L"", 0, L"", 0},
        {0, L"\u00c9mile", 0, L"\u00e9mile", 0}, // beyond ASCII too
        {0, L"Zo\u00eb", 0, L"zoe", 1},
        {0, L"Z", 0, L"[", 1},               // folded first: 'z' comes after '['
        {0, L"\U00010000", 0, L"\uFFFF", 1}, // whole code points
        {L'*', L"b", 0, L"*a", 1},           // a prefix is the name's first character
        {L'~', L"", 0, L"~", 0},
        {0, L"a", L'A', L"", 0},
        {L'a', L"b", 0, L"AB", 0},
        {L'a', L"", L'b', L"", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Sign(nameorder::Compare(c.prefixA, c.a, c.prefixB, c.b)))
            << c.prefixA << c.a << " / " << c.prefixB << c.b;
        EXPECT_EQ(-c.expected, Sign(nameorder::Compare(c.prefixB, c.b, c.prefixA, c.a)))
            << c.prefixB << c.b << " / " << c.prefixA << c.a;
        if (c.prefixA == 0 && c.prefixB == 0) {
            EXPECT_EQ(c.expected, Sign(nameorder::Compare(c.a, c.b))) << c.a << " / " << c.b;
            // A sort key compared as it is gives the same order.
            EXPECT_EQ(c.expected, Sign(nameorder::Folded(c.a).compare(nameorder::Folded(c.b)))) << c.a << " / " << c.b;
        }
    }
    std::setlocale(LC_CTYPE, before.c_str());
}

} // namespace
