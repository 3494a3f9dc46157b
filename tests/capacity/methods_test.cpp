// The method rows against facts known apart from them: the place of each
// method among the input's method switches, the engine's method index, and
// the words its table title and its line in the input echo carry; and an
// analysis with every method on prints the tables in their order and hands
// over the method it names.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "capacity/methods.h"
#include "test_util.h"
#include "torva/analysis.h"

namespace {

struct Fact {
    const char* key;
    int slot;    // place among the input's method switches
    int method;  // engine method index
    const char* title_word;
    const char* echo_word;
    const char* name_word;  // in the name the input check lists
};

// Tables are printed in this order: the user method first, then the rest.
const Fact FACTS[] = {
    {"user", 5, 9, "GENERAL", "User", "user"},        {"fhwa", 1, 1, "FED. HWY.", "FHWA", "FHWA"},
    {"usace", 2, 2, "ARMY CORPS", "USACE", "USACE"},  {"lambda", 3, 3, "LAMBDA", "Lambda", "Lambda"},
    {"api", 4, 4, "API", "API", "API"},               {"ngi", 6, 5, "NGI", "NGI", "NGI"},
    {"icp", 7, 6, "IMPERIAL", "ICP", "ICP"},          {"fugro", 8, 7, "FUGRO", "FUGRO", "Fugro"},
    {"uwa", 9, 8, "WESTERN AUSTRALIA", "UWA", "UWA"},
};

TEST(MethodRows, AgreeWithTheKnownSlotIndexTitleAndEchoOfEachMethod) {
    std::set<const torva::MethodRow*> seen;
    for (const Fact& f : FACTS) {
        SCOPED_TRACE(f.key);
        const torva::MethodRow* by_slot = torva::SLOT_ROW(f.slot);
        const torva::MethodRow* by_index = torva::METHOD_ROW(f.method);
        ASSERT_NE(by_slot, nullptr);
        EXPECT_EQ(by_slot, by_index);
        EXPECT_EQ(by_slot->method, f.method);
        EXPECT_EQ(by_slot->slot, f.slot);
        EXPECT_STREQ(by_slot->key, f.key);
        EXPECT_NE(std::string(by_slot->title).find(f.title_word), std::string::npos) << by_slot->title;
        EXPECT_NE(std::string(by_slot->echo).find(f.echo_word), std::string::npos) << by_slot->echo;
        EXPECT_NE(std::string(by_slot->display_name).find(f.name_word), std::string::npos) << by_slot->display_name;
        seen.insert(by_slot);
    }
    EXPECT_EQ(seen.size(), 9u);
    EXPECT_EQ(torva::SLOT_ROW(0), nullptr);
    EXPECT_EQ(torva::SLOT_ROW(10), nullptr);
}

TEST(MethodRows, EveryMethodRunsInOrderAndTheNamedOneIsHandedOver) {
    TORVA_SKIP_WITHOUT_REFERENCE();
    // The offshore reference analysis has every method on and hands the ICP
    // method over to the load-settlement analysis.
    const std::filesystem::path dir = std::filesystem::path(TORVA_GOLDEN_DIR) / "offshore_pipe_cpt_si";
    const torva::TextRun run = torva::run_analysis_text(torva_test::read_file(dir / "job.in"),
                                                        torva_test::read_file(dir / "job.cpt"));
    ASSERT_EQ(run.results.result_code, 0) << run.results.stop_message;
    ASSERT_EQ(run.results.methods.size(), std::size(FACTS));
    for (size_t i = 0; i < std::size(FACTS); ++i) {
        SCOPED_TRACE(FACTS[i].key);
        EXPECT_EQ(run.results.methods[i].key, FACTS[i].key);
        EXPECT_NE(run.results.methods[i].name.find(FACTS[i].title_word), std::string::npos);
    }
    EXPECT_EQ(run.results.load_transfer_method, 7);
    // The echo names the handed-over method between its heading and the
    // line on the unit side friction used.
    const auto at = run.report.find("METHOD FOR UNIT LOAD TRANSFERS");
    const auto end = run.report.find("Unit Side Friction", at);
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string named = run.report.substr(at, end - at);
    EXPECT_NE(named.find("ICP/MTD"), std::string::npos) << named;
}

// The web form lists the methods by switch slot under the names of their
// rows: the list in the form's script, read as text, against the rows.
// The web form and the HTML report name each method as the rows do, so the
// user method is "user values" in the form, the report, the JSON and the check.
TEST(MethodRows, TheWebFormNamesTheMethodsAsTheRowsDo) {
    const std::filesystem::path web(TORVA_WEB_DIR);
    for (const std::filesystem::path& file : {web / "form.js", web / ".." / "src" / "report" / "html" / "report.js"}) {
        const std::string text = torva_test::read_file(file);
        std::smatch list;
        ASSERT_TRUE(std::regex_search(text, list, std::regex(R"(var METHOD_NAMES = \[([^\]]*)\])"))) << file;
        const std::string items = list[1].str();
        std::vector<std::string> names;
        const std::regex quoted("'([^']*)'");
        for (std::sregex_iterator it(items.begin(), items.end(), quoted), end; it != end; ++it)
            names.push_back((*it)[1].str());
        ASSERT_EQ(names.size(), 9u) << file;
        for (int slot = 1; slot <= 9; ++slot)
            EXPECT_EQ(names[slot - 1], torva::SLOT_ROW(slot)->display_name) << file << " slot " << slot;
    }
}

}  // namespace
