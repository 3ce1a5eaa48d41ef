// SPDX-License-Identifier: GPL-3.0-or-later
// The replay text: what a person may write in it, and what is refused.
#include <gtest/gtest.h>
#include <string>
#include "platform/keys.h"
#include "shell/replay.h"

namespace {
// Events in a compact form: "r41.3+O" or "f12-SPACE", space separated.
std::string events_of(const ReplayScript &s) {
    std::string out;
    // Events are listed in the order the script holds them, so comparing the string also checks
    // the parser's sorting.
    for (const ReplayEvent &e : s.events) {
        if (!out.empty()) out += ' ';
        // The letter tells the two clocks apart: "f" for frames of play, "r" for retraces.
        out += e.by_frame ? "f" : "r";
        out += std::to_string(e.at);
        // Sample 0 is left out, so an event written as "30" comes back as "r30".
        if (e.sample) out += "." + std::to_string(e.sample);
        out += e.down ? "+" : "-";
        out += gr_key_name(e.key);
    }
    return out;
}
}  // namespace

TEST(ReplayFormat, AnEditedFileWithCommentsParses) {
    // Key names and the "f" prefix are accepted in either case, and tabs or leading blanks do not
    // matter. The sample number 5000000000 is above 4294967295, so it would not survive being
    // stored in 32 bits.
    const std::string text =
        "# made by hand from a recording\n"
        "grottan-replay 1\n"
        "levels 0badcafe   # the level set it was made with\n"
        "\n"
        "speed 0\n"
        "   lives 12\n"
        "10 +enter\n"
        "30 -ENTER +o +Space   # run right and jump\n"
        "20 +P                 # inserted later, out of order\n"
        "30.2 -O\n"
        "30.1 +F10\n"
        "30.5000000000 +Q\n"
        "f7 +a\n"
        "F3 -a\n"
        "\t40\t-SPACE\n";
    ReplayScript s;
    std::string err;
    ASSERT_TRUE(replay_parse(text, s, err)) << err;
    EXPECT_EQ(s.version, 1);
    EXPECT_TRUE(s.has_levels);
    EXPECT_EQ(s.levels, 0x0badcafeu);
    // Zero is a real setting here, distinct from the -1 that marks an unset one.
    EXPECT_EQ(s.settings.speed, 0);
    EXPECT_EQ(s.settings.lives, 12);
    EXPECT_EQ(s.settings.melody, -1) << "a setting the file does not name stays unset";
    EXPECT_EQ(s.settings.hiscore, -1);
    // Retrace events in time order (file order among equals), then the
    // frames as written.
    EXPECT_EQ(events_of(s), "r10+ENTER r20+P r30-ENTER r30+O r30+SPACE r30.1+F10 r30.2-O r30.5000000000+Q "
                            "r40-SPACE "
                            "f7+A f3-A");
}

TEST(ReplayFormat, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char *text;
        const char *err_has;
    };
    const Case cases[] = {
        {"grottan-replay 2\n", "line 1: format version 2"},
        {"grottan-replay\n", "line 1: expected \"grottan-replay <version>\""},
        {"\n# fine\n12 +O\n13 +JUMP\n", "line 4: unknown key \"JUMP\""},
        {"12 O\n", "line 1: expected +KEY or -KEY, found \"O\""},
        {"12 +\n", "line 1: expected +KEY or -KEY"},
        {"twelve +O\n", "line 1: \"twelve\" is neither"},
        {"12x +O\n", "line 1: \"12x\" is neither"},
        {"-5 +O\n", "line 1: \"-5\" is neither"},
        {"f1.2 +O\n", "line 1: \"f1.2\" is neither"},
        {"99999999999 +O\n", "line 1: \"99999999999\" is neither"},
        {"levels xyz\n", "line 1: expected \"levels <hex checksum>\""},
        {"levels 123456789\n", "line 1: expected \"levels"},
        {"speed\n", "line 1: expected \"speed <number>\""},
        {"speed 2 3\n", "line 1: expected \"speed <number>\""},
        {"speed 256\n", "line 1: speed 256 is out of range (0 to 255)"},
        {"lives 70000\n", "line 1: lives 70000 is out of range (0 to 65535)"},
        {"12.99999999999999999999 +O\n", "line 1: \"12.99999999999999999999\" is neither"},
    };
    for (const Case &c : cases) {
        // A new script and message for each case, so nothing left by an earlier one can satisfy
        // the checks.
        ReplayScript s;
        std::string err;
        EXPECT_FALSE(replay_parse(c.text, s, err)) << c.text;
        EXPECT_NE(err.find(c.err_has), std::string::npos) << c.text << " gave: " << err;
    }
}
