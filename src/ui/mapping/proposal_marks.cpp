/*
 * Marks the mapping fields whose values were guessed, and explains those marks in a bar.
 * markProposed paints one widget and keeps its former look in dynamic properties on that same
 * widget, so no table of fields has to be kept. ProposalBar::refresh runs when the bridge reports
 * a changed proposal: it lists the markable fields with no choice, gives them the choices that
 * still stand, and then marks or unmarks the whole list. In the other direction, a user's action
 * on a marked field sends the index of its choice back to the bridge as accepted.
 */
#include "ui/mapping/proposal_marks.h"

#include "flow/conversion_flow.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/look/app_colours.h"
#include "ui/mapping/column_mapping_view.h"
#include "ui/mapping/formats_group.h"
#include "ui/support/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace tv::ui {

namespace {

using mapping::ChoiceKind;
using mapping::Confidence;

// Kept on the field while it is marked: what it showed before, and the choice it shows.
constexpr const char *kPlainToolTip = "colvaroPlainToolTip";
constexpr const char *kPlainStyle = "colvaroPlainStyleSheet";
// Index into the proposal's choices, or no value while the field shows none. It is read when the
// user acts, so one connection serves whichever choice the field shows by then.
constexpr const char *kChoice = "colvaroProposedChoice";
constexpr const char *kUnsure = "colvaroProposedUnsure";
// Set on the first mark and never cleared, so that repeated refreshes do not stack connections on
// the field.
constexpr const char *kWired = "colvaroProposalWired";

// Listed in the pane with a picker; the pane lists no more.
constexpr std::size_t kListedColumns = 500;

QString markStyle(const QWidget *field, const QColor &colour) {
    const QString c = colour.name();
    // A box stretches over the row: its text is coloured, a border would run across the pane.
    if (qobject_cast<const QCheckBox *>(field) != nullptr) return QStringLiteral("QCheckBox { color: %1; }").arg(c);
    // The class selector keeps the border off children of other classes, which a bare declaration
    // would reach too.
    if (qobject_cast<const QComboBox *>(field) != nullptr)
        return QStringLiteral("QComboBox { border: 2px solid %1; border-radius: 3px; padding: 1px 4px; }").arg(c);
    return QStringLiteral("QLineEdit { border: 2px solid %1; border-radius: 3px; padding: 1px 2px; }").arg(c);
}

} // namespace

// The stored plain tooltip doubles as the flag for "marked". Its validity counts, not its content:
// a field without a tooltip stores an empty string, which is still a valid value.
void markProposed(QWidget *field, const mapping::ProposedChoice *choice) {
    if (field == nullptr) return;
    const bool marked = field->property(kPlainToolTip).isValid();
    if (choice == nullptr) {
        if (!marked) return;
        field->setToolTip(field->property(kPlainToolTip).toString());
        field->setStyleSheet(field->property(kPlainStyle).toString());
        field->setAccessibleDescription({});
        // Setting an invalid value removes a dynamic property. The plain texts must be back on the
        // field before this, as this is their only copy.
        field->setProperty(kPlainToolTip, QVariant());
        field->setProperty(kPlainStyle, QVariant());
        field->setProperty(kUnsure, QVariant());
        return;
    }
    // Saved on the first mark only. Saving again on a second mark would take the mark's own border
    // and tooltip for the plain look, and unmarking could not get back to it.
    if (!marked) {
        field->setProperty(kPlainToolTip, field->toolTip());
        field->setProperty(kPlainStyle, field->styleSheet());
    }
    const bool unsure = choice->confidence == Confidence::unsure;
    const QString reason = toQString(choice->reason);
    QString tip = unsure ? ProposalBar::tr("Proposed from the file, unsure: %1").arg(reason)
                         : ProposalBar::tr("Proposed from the file: %1").arg(reason);
    const QString plain = field->property(kPlainToolTip).toString();
    // Set before the plain tooltip is appended, so a screen reader is given the reason alone,
    // while the tooltip shows the reason, a blank line and then the field's usual text.
    field->setAccessibleDescription(tip);
    if (!plain.isEmpty()) tip += QStringLiteral("\n\n") + plain;
    field->setToolTip(tip);
    const QPalette &palette = field->palette();
    field->setStyleSheet(markStyle(field, unsure ? appOrange(palette) : palette.color(QPalette::Highlight)));
    field->setProperty(kUnsure, unsure);
}

bool isMarkedProposed(const QWidget *field) { return field != nullptr && field->property(kPlainToolTip).isValid(); }

// A field marked as sure stores false and an unmarked one stores nothing; both answer false.
bool isMarkedUnsure(const QWidget *field) { return isMarkedProposed(field) && field->property(kUnsure).toBool(); }

std::vector<PreviewHint> unsureProposalHints(const FlowBridge &bridge) {
    std::vector<PreviewHint> lines;
    const auto &inUse = bridge.proposalInUse();
    if (!inUse) return lines;
    // standingChoices gives positions in proposal.choices, so the hints follow the order it
    // returns them in. Settled and confident choices give no line.
    for (const std::size_t at : flow::standingChoices(*inUse)) {
        const auto &choice = inUse->proposal.choices[at];
        if (choice.confidence != Confidence::unsure) continue;
        lines.push_back({"proposalUnsure",
                         ProposalBar::tr("Unsure %1: %2").arg(ProposalBar::choiceName(choice), toQString(choice.reason)),
                         {}, {}});
    }
    return lines;
}

QString ProposalBar::choiceName(const mapping::ProposedChoice &choice) {
    switch (choice.kind) {
    case ChoiceKind::headerRow: return tr("header row");
    case ChoiceKind::column:
        // A column choice without a field leaves the name empty rather than reading an unset
        // value.
        return tr("%1 column").arg(choice.field ? toQString(mapping::label(*choice.field)) : QString());
    case ChoiceKind::amountFormat: return tr("amount format");
    case ChoiceKind::dateFormat: return tr("date format");
    case ChoiceKind::indicatorWords: return tr("debit/credit words");
    case ChoiceKind::sign: return tr("sign of the amounts");
    case ChoiceKind::currency: return tr("account currency");
    case ChoiceKind::encoding: return tr("text encoding");
    case ChoiceKind::summaryRows: return tr("rows left out");
    }
    return {};
}

// Takes nothing from the pane yet except parentage; its fields are first asked for in refresh. The
// bar starts hidden and appears once a refresh finds a proposal.
ProposalBar::ProposalBar(FlowBridge &bridge, ColumnMappingView &pane)
    : QWidget(&pane), bridge_(bridge), pane_(pane) {
    setObjectName(QStringLiteral("proposalBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("proposalText"));
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    undo_ = new QPushButton(tr("Undo Proposal"), this);
    undo_->setObjectName(QStringLiteral("undoProposalButton"));
    undo_->setAccessibleName(undo_->text());
    undo_->setToolTip(tr("Back to the mapping as it was before the proposal"));
    connect(undo_, &QPushButton::clicked, this, [this] { bridge_.takeProposalBack(); });
    layout->addWidget(text_, 1);
    layout->addWidget(undo_, 0, Qt::AlignTop);
    connect(&bridge_, &FlowBridge::proposalChanged, this, &ProposalBar::refresh);
    hide();
}

// `choice` must be a valid index into the current proposal, as it is not checked here. Without an
// index or without a proposal the field goes back to its plain look. A null field is ignored, so
// callers may pass on a picker that does not exist.
void ProposalBar::mark(QWidget *field, std::optional<std::size_t> choice) {
    if (field == nullptr) return;
    const auto &inUse = bridge_.proposalInUse();
    markProposed(field, choice && inUse ? &inUse->proposal.choices[*choice] : nullptr);
    field->setProperty(kChoice, choice ? QVariant(qulonglong(*choice)) : QVariant());
    if (field->property(kWired).toBool()) return;
    field->setProperty(kWired, true);
    // Picking the proposed value again, or starting to change it, settles the choice.
    const auto accept = [this, field] {
        const QVariant at = field->property(kChoice);
        if (at.isValid()) bridge_.acceptProposedChoice(std::size_t(at.toULongLong()));
    };
    // These signals come from the user's actions, not from setCurrentIndex, setChecked or setText,
    // so filling the pane with proposed values accepts nothing. A combo box's activated also fires
    // when the current item is picked again, which is how a guess is confirmed unchanged.
    if (auto *combo = qobject_cast<QComboBox *>(field)) connect(combo, qOverload<int>(&QComboBox::activated), this, accept);
    else if (auto *check = qobject_cast<QCheckBox *>(field)) connect(check, &QCheckBox::clicked, this, accept);
    else if (auto *line = qobject_cast<QLineEdit *>(field)) connect(line, &QLineEdit::textEdited, this, accept);
}

void ProposalBar::refresh() {
    // While the bridge is busy the marks and the bar stay as they are; a later call has to bring
    // them up to date.
    if (bridge_.isBusy()) return;
    const auto &inUse = bridge_.proposalInUse();
    FormatsGroup *formats = pane_.formatsGroup();
    // Every field a choice can mark, and the choice it shows.
    std::vector<std::pair<QWidget *, std::optional<std::size_t>>> fields;
    // Caps the work on very wide files: with 620 header cells, the pickers of columns 0 to 499 are
    // listed.
    const std::size_t columns = std::min(bridge_.flow().headerRow().size(), kListedColumns);
    for (std::size_t c = 0; c < columns; ++c) fields.emplace_back(pane_.fieldPicker(int(c)), std::nullopt);
    for (QWidget *field : std::initializer_list<QWidget *>{
             formats->noHeaderRowBox(), formats->decimalMarkPicker(), formats->dateFormatPicker(),
             formats->debitWordsField(), formats->creditWordsField(), formats->flipSignBox(),
             formats->encodingPicker(), pane_.currencyField()})
        fields.emplace_back(field, std::nullopt);
    // A field that is not in the list matches no entry and is passed over. If two choices point at
    // one field, the later one wins.
    const auto assign = [&](QWidget *field, std::size_t choice) {
        for (auto &entry : fields)
            if (entry.first == field) entry.second = choice;
    };
    std::size_t unsure = 0;
    if (inUse) {
        for (const std::size_t at : flow::standingChoices(*inUse)) {
            const auto &choice = inUse->proposal.choices[at];
            // Counted per choice, not per field: unsure debit/credit words mark two fields and add
            // one.
            if (choice.confidence == Confidence::unsure) ++unsure;
            switch (choice.kind) {
            case ChoiceKind::headerRow: assign(formats->noHeaderRowBox(), at); break;
            case ChoiceKind::column:
                if (choice.column) assign(pane_.fieldPicker(*choice.column), at);
                break;
            case ChoiceKind::amountFormat: assign(formats->decimalMarkPicker(), at); break;
            case ChoiceKind::dateFormat: assign(formats->dateFormatPicker(), at); break;
            case ChoiceKind::indicatorWords:
                assign(formats->debitWordsField(), at);
                assign(formats->creditWordsField(), at);
                break;
            case ChoiceKind::sign: assign(formats->flipSignBox(), at); break;
            case ChoiceKind::currency: assign(pane_.currencyField(), at); break;
            case ChoiceKind::encoding: assign(formats->encodingPicker(), at); break;
            case ChoiceKind::summaryRows: break;
            }
        }
    }
    // Fields left without a choice go through mark as well; that is what removes the marks of
    // choices that no longer stand.
    for (const auto &[field, choice] : fields) mark(field, choice);

    setVisible(inUse.has_value());
    if (!inUse) return;
    QString text = tr("Proposed from this file: the marked choices are guesses; hover over one to see why. "
                      "Change any that are wrong, then save the mapping under a name.");
    if (unsure > 0)
        text += QLatin1Char(' ') + (unsure == 1 ? tr("1 choice marked in orange could not be settled from the file.")
                                                : tr("%1 choices marked in orange could not be settled from the file.")
                                                      .arg(unsure));
    text_->setText(text);
    setTextColour(text_, unsure > 0 ? appOrange(palette()) : palette().color(QPalette::WindowText));
}

} // namespace tv::ui
