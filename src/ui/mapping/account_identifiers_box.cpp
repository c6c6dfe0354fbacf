/*
 * Lets the user see, add and remove the identifiers of the selected profile, and offers card
 * numbers found in the open sheet as one-click additions. Data flows one way: refresh reads the
 * profile and the sheet and rebuilds the list when either result differs from what is shown, while
 * the buttons and the text field change the profile only through the edit function. The widgets
 * therefore follow a change at the next refresh, not from the click itself. The bridge is held by
 * reference and must outlive the box.
 */
#include "ui/mapping/account_identifiers_box.h"

#include "flow/conversion_flow.h"
#include "store/profile_matcher.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/look/app_colours.h"
#include "ui/support/qt_text.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tv::ui {

using mapping::MappingProfile;

namespace {

constexpr int kSpacing = 8;
constexpr int kFieldWidth = 280;

// Identifiers are pasted from statements, where tabs and padding come along; line breaks are
// left alone, as a single-line field cannot hold them anyway.
std::string trimSpacesAndTabs(const std::string &text) {
    const auto first = text.find_first_not_of(" \t");
    // Text made only of blanks gives an empty string, which both callers treat as nothing typed.
    // Inner blanks stay: " 12 34 " becomes "12 34".
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

QHBoxLayout *row(QWidget *owner) {
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    return layout;
}

} // namespace

AccountIdentifiersBox::AccountIdentifiersBox(FlowBridge &bridge, Edit edit, QWidget *parent)
    : QWidget(parent), bridge_(bridge), edit_(std::move(edit)) {
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(kSpacing);

    auto *title = new QLabel(tr("Account identifiers"), this);
    title->setFont(headlineFont(font()));
    stack_->addWidget(title);
    auto *caption = new QLabel(tr("Text that appears in this account's files (e.g. debit card numbers). "
                                  "Used to warn if a file is opened with the wrong profile."),
                               this);
    caption->setWordWrap(true);
    caption->setFont(captionFont(font()));
    setTextColour(caption, secondaryText(palette()));
    stack_->addWidget(caption);
    // An empty placeholder that holds the list's position between the caption and the add row;
    // rebuild swaps its successors into the same place.
    listBox_ = new QWidget(this);
    stack_->addWidget(listBox_);
    auto *addRow = new QWidget(this);
    auto *addLayout = row(addRow);
    identifierField_ = new QLineEdit(addRow);
    identifierField_->setPlaceholderText(tr("Add identifier text"));
    identifierField_->setAccessibleName(identifierField_->placeholderText());
    identifierField_->setMaximumWidth(kFieldWidth);
    identifierField_->setMinimumWidth(200);
    addIdentifierButton_ = new QPushButton(tr("Add"), addRow);
    addLayout->addWidget(identifierField_, 1);
    addLayout->addWidget(addIdentifierButton_);
    addLayout->addStretch(1);
    stack_->addWidget(addRow);
    connect(identifierField_, &QLineEdit::textChanged, this, [this](const QString &text) {
        addIdentifierButton_->setEnabled(!trimSpacesAndTabs(toStdString(text)).empty());
    });
    // Return works whether or not the button is enabled, so addTypedIdentifier checks for empty
    // text itself.
    connect(identifierField_, &QLineEdit::returnPressed, this, &AccountIdentifiersBox::addTypedIdentifier);
    connect(addIdentifierButton_, &QPushButton::clicked, this, &AccountIdentifiersBox::addTypedIdentifier);
}

void AccountIdentifiersBox::resetTypedState() {
    identifierField_->clear();
    // Clearing a field that is already empty emits no textChanged, so the button is disabled here
    // directly instead of relying on that handler.
    addIdentifierButton_->setEnabled(false);
}

// Returns the cached numbers, scanning first when they are stale. While the box is hidden the flag
// stays set and the previous numbers are returned, so a refresh after it becomes visible does the
// scan. Without a grid the cache is emptied and counts as up to date.
const std::vector<std::string> &AccountIdentifiersBox::cardNumbers() {
    // Scanning a large sheet takes a while: only for a pane someone can see, once per sheet.
    if (cardNumbersStale_ && isVisible()) {
        cardNumbersStale_ = false;
        cardNumbers_.clear();
        const flow::ConversionFlowViewModel &flow = bridge_.flow();
        if (const import::SheetGrid *grid = flow.currentGrid()) {
            // The header row and the rows below it; nothing when the header row is past the end.
            cardNumbers_ = store::ProfileMatcher::cardNumberSuggestions(grid->rowsFrom(flow.headerRowIndex()));
        }
    }
    return cardNumbers_;
}

void AccountIdentifiersBox::refresh() {
    const auto &selected = bridge_.flow().selectedProfile();
    const std::vector<std::string> identifiers = selected ? selected->identifiers : std::vector<std::string>{};
    std::vector<std::string> suggestions;
    // Numbers already listed are left out here and not in the cache. With cached numbers A and B
    // and identifier A, only B is offered; once A is removed from the profile, the next refresh
    // offers it again without a new scan.
    for (const std::string &number : cardNumbers())
        if (std::find(identifiers.begin(), identifiers.end(), number) == identifiers.end())
            suggestions.push_back(number);
    // Skipping an unchanged list keeps the user's text selection and keyboard focus in it. built_
    // is needed because two empty lists equal the initial state, and the first refresh would
    // otherwise build nothing.
    if (built_ && identifiers == shownIdentifiers_ && suggestions == shownSuggestions_) return;
    rebuild(identifiers, suggestions);
}

void AccountIdentifiersBox::rebuild(const std::vector<std::string> &identifiers,
                                    const std::vector<std::string> &suggestions) {
    shownIdentifiers_ = identifiers;
    shownSuggestions_ = suggestions;
    built_ = true;
    // The new list is assembled in a separate container, so the old one stays whole until the swap
    // at the end.
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF());
    for (const std::string &identifier : identifiers) {
        auto *line = new QWidget(box);
        auto *layout = row(line);
        auto *label = new QLabel(toQString(identifier), line);
        label->setObjectName(QStringLiteral("identifier"));
        // Identifiers are free text; without this a label could interpret one containing tags as
        // rich text.
        label->setTextFormat(Qt::PlainText);
        label->setFont(mono);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto *remove = new QPushButton(tr("Remove"), line);
        remove->setObjectName(QStringLiteral("removeIdentifier"));
        remove->setAccessibleName(tr("Remove %1").arg(toQString(identifier)));
        // The handler keeps its own copy, since the vector it came from may change or go away
        // before the click.
        connect(remove, &QPushButton::clicked, this, [this, identifier] {
            // Removes every entry equal to the identifier, so duplicates in the profile go
            // together. The change refers to the handler's copy, which needs the button to survive
            // the call even if the list is rebuilt meanwhile.
            edit_([&identifier](MappingProfile &p) { std::erase(p.identifiers, identifier); });
        });
        layout->addWidget(label);
        layout->addWidget(remove);
        layout->addStretch(1);
        column->addWidget(line);
    }
    for (const std::string &number : suggestions) {
        auto *button = new QPushButton(tr("Add card number %1 found in this file").arg(toQString(number)), box);
        button->setObjectName(QStringLiteral("cardNumberSuggestion"));
        connect(button, &QPushButton::clicked, this,
                [this, number] { edit_([&number](MappingProfile &p) { p.identifiers.push_back(number); }); });
        auto *line = new QWidget(box);
        auto *layout = row(line);
        layout->addWidget(button);
        layout->addStretch(1);
        column->addWidget(line);
    }
    // A hidden widget takes no room in the layout, so an empty list leaves no double gap between
    // the caption and the add row.
    box->setVisible(!identifiers.empty() || !suggestions.empty());
    QWidget *old = listBox_;
    // replaceWidget hands back the layout item of the old widget, which the caller must delete.
    // The widget itself is not deleted with it and is dealt with below.
    delete stack_->replaceWidget(old, box);
    // The accessors search listBox_, so from here they see only the new list, although the old one
    // remains a child of this box until it is deleted.
    listBox_ = box;
    // Deleted once control is back in the event loop: the click that replaced it may still be
    // running in one of its buttons.
    old->hide();
    old->deleteLater();
}

void AccountIdentifiersBox::addTypedIdentifier() {
    // The field may hold pasted padding, so the trimmed text is both compared and stored.
    const std::string text = trimSpacesAndTabs(toStdString(identifierField_->text()));
    if (text.empty()) return;
    const auto &selected = bridge_.flow().selectedProfile();
    // An exact, case-sensitive comparison. A repeated identifier is not added again, but the field
    // is still cleared as if it had been.
    const bool listed =
        selected && std::find(selected->identifiers.begin(), selected->identifiers.end(), text) !=
                        selected->identifiers.end();
    // The change refers to a local string, so the edit function has to run it before returning.
    if (!listed) edit_([&text](MappingProfile &p) { p.identifiers.push_back(text); });
    identifierField_->clear();
}

QStringList AccountIdentifiersBox::shownIdentifiers() const {
    QStringList shown;
    // Reads the labels on screen, not the stored vector, so the result is what the user sees.
    // Before the first rebuild the placeholder has no labels and the list is empty.
    for (const QLabel *label : listBox_->findChildren<QLabel *>(QStringLiteral("identifier")))
        shown << label->text();
    return shown;
}

// The pointers are good only until the next rebuild, which schedules these buttons for deletion;
// fetch them again after a refresh.
QList<QPushButton *> AccountIdentifiersBox::removeIdentifierButtons() const {
    return listBox_->findChildren<QPushButton *>(QStringLiteral("removeIdentifier"));
}

QList<QPushButton *> AccountIdentifiersBox::cardNumberButtons() const {
    // Found by object name, which sets these apart from the remove buttons in the same container;
    // the name must match the one given in rebuild.
    return listBox_->findChildren<QPushButton *>(QStringLiteral("cardNumberSuggestion"));
}

} // namespace tv::ui
