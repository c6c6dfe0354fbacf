// A proposal looked over in a window: which working profiles a proposal may replace, and that a
// change of one part of the working profile settles the choices of that part only.
#include "flow/proposal_session.h"

#include "flow_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace tv::flow::test {
namespace {

using mapping::ChoiceKind;
using mapping::QFXField;

// Title line, a balance that adds up, amounts with a decimal comma, dates that read both ways.
const char *const kExport = "Kontoauszug\n"
                            "Buchungstag;Empfänger;Betrag;Saldo\n"
                            "01.02.2024;Bäckerei;-4,50;995,50\n"
                            "03.02.2024;Arbeitgeber GmbH;1.250,00;2.245,50\n"
                            "05.02.2024;Supermarkt;-82,10;2.163,40\n";

class ProposalInUseTest : public FlowTest {
protected:
    ProposalInUse propose(ConversionFlowViewModel &f) {
        ProposalInUse inUse;
        inUse.before = f.selectedProfile();
        inUse.profileID = inUse.before ? inUse.before->id : base::Uuid::random();
        mapping::MappingProfile base = inUse.before.value_or(mapping::MappingProfile::blank());
        base.id = inUse.profileID;
        inUse.proposal = adoptProposal(f, base);
        inUse.settled.assign(inUse.proposal.choices.size(), false);
        return inUse;
    }
    std::set<ChoiceKind> settledKinds(const ProposalInUse &inUse) {
        std::set<ChoiceKind> kinds;
        for (std::size_t i = 0; i < inUse.settled.size(); ++i)
            if (inUse.settled[i]) kinds.insert(inUse.proposal.choices[i].kind);
        return kinds;
    }
};

TEST_F(ProposalInUseTest, OneChangedPart_SettlesOnlyItsChoices) {
    writeFile(work.path() / "export.csv", kExport);
    struct Case {
        const char *name;
        std::function<void(mapping::MappingProfile &)> change;
        std::set<ChoiceKind> settled;
    };
    const Case cases[] = {
        {"nothing", [](mapping::MappingProfile &p) { p.accountSettings.accountID = "123"; }, {}},
        {"a column", [](mapping::MappingProfile &p) { p.columnMappings[3] = QFXField::ignore; }, {ChoiceKind::column}},
        {"decimal mark", [](mapping::MappingProfile &p) { p.amountFormat.decimalMark.reset(); }, {ChoiceKind::amountFormat}},
        // The sign is a choice of its own, not part of how the amounts are written.
        {"sign", [](mapping::MappingProfile &p) { p.amountFormat.flipSign = true; }, {ChoiceKind::sign}},
        {"date order", [](mapping::MappingProfile &p) { p.dateFormat.order = mapping::DateOrder::monthFirst; },
         {ChoiceKind::dateFormat}},
        {"currency", [](mapping::MappingProfile &p) { p.accountSettings.currency = "CHF"; }, {ChoiceKind::currency}},
        {"no header row", [](mapping::MappingProfile &p) { p.noHeaderRow = true; }, {ChoiceKind::headerRow}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConversionFlowViewModel &f = makeFlow();
        f.openFile(work.path() / "export.csv");
        ProposalInUse inUse = propose(f);
        ASSERT_TRUE(followWorkingProfile(inUse, f));
        ASSERT_TRUE(settledKinds(inUse).empty()); // the proposal holds all it proposed
        auto profile = *f.selectedProfile();
        c.change(profile);
        f.setSelectedProfile(profile);
        ASSERT_TRUE(followWorkingProfile(inUse, f));
        EXPECT_EQ(settledKinds(inUse), c.settled);
    }
}

TEST_F(ProposalInUseTest, AnotherHeaderRow_SettlesTheHeaderChoice_AnotherProfileEndsIt) {
    writeFile(work.path() / "export.csv", kExport);
    ConversionFlowViewModel &f = makeFlow();
    f.openFile(work.path() / "export.csv");
    ProposalInUse inUse = propose(f);
    ASSERT_EQ(f.headerRowIndex(), 1u);
    f.setHeaderRowIndex(0);
    ASSERT_TRUE(followWorkingProfile(inUse, f));
    EXPECT_EQ(settledKinds(inUse), std::set<ChoiceKind>{ChoiceKind::headerRow});
    f.setHeaderRowIndex(1);
    // Put back, it stays settled: the user has decided it.
    ASSERT_TRUE(followWorkingProfile(inUse, f));
    EXPECT_EQ(settledKinds(inUse), std::set<ChoiceKind>{ChoiceKind::headerRow});
    f.setSelectedProfile(std::nullopt);
    EXPECT_FALSE(followWorkingProfile(inUse, f));
}

TEST_F(ProposalInUseTest, MayPropose_OnlyInPlaceOfNoProfileOrAnUntouchedNewOne) {
    saveProfiles({checking});
    ConversionFlowViewModel &f = makeFlow();
    EXPECT_TRUE(mayPropose(f)); // New mapping
    auto fresh = mapping::MappingProfile::blank();
    fresh.name = "Unnamed";
    f.setSelectedProfile(fresh);
    EXPECT_TRUE(mayPropose(f)); // never saved, nothing in it
    fresh.columnMappings[0] = QFXField::date;
    f.setSelectedProfile(fresh);
    EXPECT_FALSE(mayPropose(f)); // the user's edits
    f.setSelectedProfile(std::nullopt);
    ASSERT_TRUE(f.selectProfile(checking.id));
    EXPECT_FALSE(mayPropose(f)); // a saved profile chosen
}

} // namespace
} // namespace tv::flow::test
