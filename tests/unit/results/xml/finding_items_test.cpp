// The coded finding items of the diagnosis document: their order, the
// absent states with Exists, the first and last deciding rules, the items
// that depend on another item, the finding flags that refine a state, and
// the infarction site from the walls of the infarction statements.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "conclusion/tables/fixed_rows.h"
#include "results/code_lists/code_lists.h"
#include "results/xml/xml_items.h"
#include "results/xml/xml_tree.h"

using namespace ecg;

namespace {

struct Found {
    std::string id, value, code;
    bool exists = false;
};

// A conclusion with its finding flags and walls, set directly.
struct Conclusion {
    Zaklu result;
    Sled flags;
    StatementWalls walls;

    explicit Conclusion(std::initializer_list<int> codes) {
        int slot = 1;
        for (int c : codes) result.Codes[slot++] = static_cast<uint8_t>(c);
    }
    std::vector<Found> Items() const {
        xml::XmlElement element{"Items", {}, {}};
        xml::ItemList list(element);
        xml::AddFindingItems(list, {result, flags, walls});
        std::vector<Found> items;
        for (const xml::XmlElement& item : element.children) {
            Found f;
            for (const xml::XmlElement& child : item.children) {
                if (child.name == "ID") f.id = child.text;
                if (child.name == "Value") f.value = child.text;
                if (child.name == "Code") f.code = child.text;
                if (child.name == "Exists") f.exists = child.text == "0";
            }
            items.push_back(f);
        }
        return items;
    }
    std::optional<Found> Item(const std::string& id) const {
        for (const Found& f : Items())
            if (f.id == id) return f;
        return std::nullopt;
    }
    std::string Value(const std::string& id) const { return Item(id).value_or(Found{}).value; }
};

std::vector<std::string> Ids(const std::vector<Found>& items) {
    std::vector<std::string> ids;
    for (const Found& f : items) ids.push_back(f.id);
    return ids;
}

}  // namespace

TEST(XmlFindingItems, NoCodeNoFinding) {
    const std::vector<Found> items = Conclusion({}).Items();
    EXPECT_EQ(Ids(items), (std::vector<std::string>{"2_1_1_1", "2_1_1_2", "2_1_2_1", "2_1_2_2", "2_1_2_3", "2_1_3_1",
                                                    "2_1_3_2", "2_1_3_3", "2_1_3_4", "2_1_3_5", "2_1_3_6", "2_1_3_7",
                                                    "2_1_3_8", "2_1_4", "2_1_4_10", "2_1_5", "2_1_6", "2_1_7_1",
                                                    "2_1_7_2", "2_1_7_3", "2_1_8", "2_1_9_1", "2_1_9_3", "2_1_9_4"}));
    for (const Found& f : items) {
        EXPECT_EQ(f.value, "нет") << f.id;
        EXPECT_TRUE(f.exists) << f.id;
    }
    EXPECT_EQ(items[2].code, "at0003");
    EXPECT_EQ(items[17].code, "at0016");
    EXPECT_EQ(items[19].code, "at0073");
}

// Every item written, in the order of the document.
TEST(XmlFindingItems, EveryItemInItsOrder) {
    Conclusion c({97, 35, 27, 47, 38});
    c.flags.V1[49] = 1;   // interpolated
    c.flags.V1[129] = 1;  // paired
    const std::vector<Found> items = c.Items();
    EXPECT_EQ(Ids(items),
              (std::vector<std::string>{"2_1_1_1",  "2_1_1_2",   "2_1_2_1",   "2_1_2_1_1", "2_1_2_1_2", "2_1_2_1_3",
                                        "2_1_2_1_4", "2_1_2_1_6", "2_1_2_2",   "2_1_2_3",   "2_1_3_1",   "2_1_3_2",
                                        "2_1_3_3",  "2_1_3_4",   "2_1_3_5",   "2_1_3_6",   "2_1_3_7",   "2_1_3_8",
                                        "2_1_4",    "2_1_4_1",   "2_1_4_10",  "2_1_5",     "2_1_6",     "2_1_7_1",
                                        "2_1_7_2",  "2_1_7_3",   "2_1_7_3_1", "2_1_7_3_2", "2_1_7_3_3", "2_1_8",
                                        "2_1_9_1",  "2_1_9_3",   "2_1_9_4",   "2_1_10_1",  "2_1_10_2"}));
    EXPECT_EQ(c.Value("2_1_2_1_3"), "интерполированные");
    EXPECT_EQ(c.Value("2_1_2_1_4"), "парные");
    EXPECT_EQ(c.Value("2_1_10_1"), "низкоамплитудная ЭКГ от конечностей");
    EXPECT_EQ(c.Value("2_1_10_2"), "поворот сердца левым желудочком вперед");
    // A present finding never carries Exists.
    for (const Found& f : items) EXPECT_EQ(f.exists, f.value == "нет") << f.id;
}

TEST(XmlFindingItems, VentricularExtrasystolesAlone) {
    const Conclusion c({97});
    const auto e = c.Item("2_1_2_1");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->value, "есть");
    EXPECT_EQ(e->code, "at0004");
    EXPECT_FALSE(e->exists);
    EXPECT_EQ(c.Value("2_1_2_1_1"), "желудочковые");
    EXPECT_EQ(c.Value("2_1_2_1_2"), "монотопные");
    EXPECT_EQ(c.Value("2_1_2_1_6"), "неупорядоченные");
    EXPECT_EQ(c.Value("2_1_2_2"), "есть");
    EXPECT_FALSE(c.Item("2_1_2_1_3"));
    EXPECT_FALSE(c.Item("2_1_2_1_4"));
}

TEST(XmlFindingItems, RowsRefineTheExtrasystoles) {
    // Bigeminy of 36 and trigeminy of 95: the later rule wins.
    Conclusion c({36, 95});
    c.flags.V1[124] = 1;
    c.flags.V1[141] = 1;
    EXPECT_EQ(c.Value("2_1_2_1_6"), "тригеминия");
    c.flags.V1[141] = 0;
    EXPECT_EQ(c.Value("2_1_2_1_6"), "бигеминия");
    EXPECT_EQ(c.Value("2_1_2_1_1"), "наджелудочковые с аберрацией");
    // Polytopic from a composite rule of 34.
    Conclusion v({34});
    EXPECT_EQ(v.Value("2_1_2_1_2"), "монотопные");
    v.flags.V5[596] = 1;
    EXPECT_EQ(v.Value("2_1_2_1_2"), "политопные");
    // A row without its code decides nothing.
    Conclusion r({41});
    r.flags.V1[124] = 1;
    r.flags.V1[129] = 1;
    EXPECT_FALSE(r.Item("2_1_2_1_6"));
    EXPECT_FALSE(r.Item("2_1_2_1_4"));
}

TEST(XmlFindingItems, FibrillationAndFlutter) {
    Conclusion af({35});
    EXPECT_EQ(af.Value("2_1_4"), "фибрилляция предсердий");
    EXPECT_EQ(af.Value("2_1_4_1"), "нормосистолическая");
    af.flags.V1[168] = 1;
    EXPECT_EQ(af.Value("2_1_4_1"), "брадисистолическая");
    af.flags.V1[169] = 1;
    EXPECT_EQ(af.Value("2_1_4_1"), "тахисистолическая");

    const Conclusion flutter({55});
    const auto f = flutter.Item("2_1_4");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->value, "нет");
    EXPECT_TRUE(f->exists);
    EXPECT_FALSE(flutter.Item("2_1_4_1"));
    EXPECT_EQ(flutter.Value("2_1_4_10"), "трепетание предсердий");
    EXPECT_EQ(flutter.Item("2_1_4_10")->code, "at0061");
}

TEST(XmlFindingItems, BundleBranchBlocksShareTheirCodes) {
    struct Case {
        std::vector<int> codes;
        int v5Row;  // 0: none
        int v2Row;
        const char* value;
        const char* code;
    };
    const Case cases[] = {
        {{90}, 0, 0, "преходящая блокада ПНПГ", "at0024"},
        {{24}, 722, 0, "блокада ПНПГ", "at0024"},
        {{24}, 0, 0, "неполная блокада ПНПГ", "at0025"},
        {{91}, 0, 0, "преходящая блокада ЛНПГ", "at0026"},
        {{25}, 309, 0, "блокада ЛНПГ", "at0026"},
        {{6}, 0, 419, "неполная блокада ПВЛНПГ", "at0029"},
        {{6}, 0, 0, "блокада ПВЛНПГ", "at0028"},
        {{24, 5}, 722, 0, "блокада ЗВЛНПГ", "at0030"},  // the last rule that holds
    };
    for (const Case& k : cases) {
        Conclusion c({});
        int slot = 1;
        for (int code : k.codes) c.result.Codes[slot++] = static_cast<uint8_t>(code);
        if (k.v5Row) c.flags.V5[k.v5Row] = 1;
        if (k.v2Row) c.flags.V2[k.v2Row] = 1;
        const auto item = c.Item("2_1_3_6");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->value, k.value);
        EXPECT_EQ(item->code, k.code);
    }
}

// Statement 45 names an origin, the idioventricular rhythm and the
// ventricular form, as the escape of complete AV block (or where its form
// row is not set); as a wide-QRS tachycardia it names none, and episodes of
// a ventricular rhythm keep theirs.
TEST(XmlFindingItems, WideQrsTachycardiaNamesNoVentricularOrigin) {
    struct Case {
        const char* name;
        std::vector<int> codes;
        int form_phrase;  // phrase of the form row of 45 that is set, 0 none
        const char* ectopic_rhythm;
        const char* tachycardia_form;
    } cases[] = {
        {"escape", {45, 54}, 2, "идиовентрикулярный", "желудочковая форма"},
        {"no form phrase", {45}, 0, "идиовентрикулярный", "желудочковая форма"},
        {"wide-QRS tachycardia", {45}, 1, "нет", "нет"},
        {"wide-QRS tachycardia beside ventricular episodes", {45, 110}, 1, "идиовентрикулярный", "нет"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Conclusion c({});
        for (std::size_t i = 0; i < k.codes.size(); ++i) c.result.Codes[static_cast<long long>(i) + 1] = static_cast<uint8_t>(k.codes[i]);
        if (k.form_phrase != 0) c.flags.PhraseFlags[kPhraseVentricularRhythmForm][k.form_phrase] = 1;
        EXPECT_EQ(c.Value("2_1_1_2"), k.ectopic_rhythm);
        EXPECT_EQ(c.Value("2_1_2_3"), k.tachycardia_form);
    }
}

TEST(XmlFindingItems, LastRuleDecidesWhereRulesOverlap) {
    EXPECT_EQ(Conclusion({107, 48}).Value("2_1_2_3"), "предсердная тахикардия с АВ блокадой");
    EXPECT_EQ(Conclusion({41, 37, 28}).Value("2_1_1_1"), "синусовая аритмия");
    EXPECT_EQ(Conclusion({41, 29}).Value("2_1_1_1"), "синусовая брадикардия");
    Conclusion aberrant({86});
    EXPECT_EQ(aberrant.Value("2_1_2_3"), "нет");
    aberrant.flags.V5[672] = 1;
    EXPECT_EQ(aberrant.Value("2_1_2_3"), "предсердная форма");
    aberrant.flags.V1[118] = 1;
    EXPECT_EQ(aberrant.Value("2_1_2_3"), "наджелудочковая с аберрацией");
    EXPECT_EQ(Conclusion({88}).Value("2_1_7_1"), "да");
    EXPECT_EQ(Conclusion({11, 57}).Value("2_1_7_2"), "субэпикардиальная");
    EXPECT_EQ(Conclusion({103, 63}).Value("2_1_9_1"), "выраженные");
}

TEST(XmlFindingItems, InfarctionFormStageAndSite) {
    // 27 in walls 1 and 3: anteroseptal, with ST elevation.
    Conclusion c({27});
    c.walls[27][1] = 1;
    c.walls[27][3] = 1;
    EXPECT_EQ(c.Value("2_1_7_3"), "да");
    EXPECT_EQ(c.Value("2_1_7_3_1"), "с подъемом ST");
    EXPECT_EQ(c.Value("2_1_7_3_2"), "подострая");
    EXPECT_EQ(c.Value("2_1_7_3_3"), "переднеперегородочный");
    EXPECT_EQ(c.Item("2_1_7_3_3")->code, "at0035");
    c.flags.V5[644] = 1;
    EXPECT_EQ(c.Value("2_1_7_3_2"), "острая");

    // 119 in walls 2 and 5: inferior (4), then lateral with inferior (6).
    Conclusion p({119});
    p.walls[119][2] = 1;
    p.walls[119][5] = 1;
    EXPECT_EQ(p.Value("2_1_7_3_1"), "без зубца Q");
    EXPECT_EQ(p.Value("2_1_7_3_2"), "острейшая");
    EXPECT_EQ(p.Value("2_1_7_3_3"), "задне-боковой");
    // A wall flag of 2 is not set, a wall flag of 3 is.
    p.walls[119][5] = 2;
    EXPECT_EQ(p.Value("2_1_7_3_3"), "заднедиафрагмальный (нижний)");
    p.walls[119][5] = 3;
    EXPECT_EQ(p.Value("2_1_7_3_3"), "задне-боковой");

    // No wall at all: anteroseptal by default.
    EXPECT_EQ(Conclusion({13}).Value("2_1_7_3_3"), "переднеперегородочный");
}

TEST(XmlFindingItems, SiteCarriesFromOneInfarctionStatementToTheNext) {
    // 27 (apical) is read before 119: 119 without walls keeps 27's site...
    Conclusion c({119, 27});
    c.walls[27][4] = 1;
    EXPECT_EQ(c.Value("2_1_7_3_3"), "передне-верхушечный");
    // ...and 119 posterior moves it on.
    c.walls[119][7] = 1;
    EXPECT_EQ(c.Value("2_1_7_3_3"), "задне-базальный");
    // Lateral alone is isolated lateral; anteroseptal with inferior is posteroseptal.
    Conclusion l({53});
    l.walls[53][5] = 1;
    EXPECT_EQ(l.Value("2_1_7_3_3"), "изолированный боковой");
    Conclusion s({53});
    s.walls[53][3] = 1;
    s.walls[53][2] = 1;
    EXPECT_EQ(s.Value("2_1_7_3_3"), "заднеперегородочный");
}
