/*
 * Builds the Mapping pane and keeps its widgets in step with the flow's working profile. A user's
 * change goes through edit(), which works on a copy of that profile and hands it to the bridge;
 * the bridge's changed signal then comes back through flowChanged() to refresh(), which refills
 * the widgets. Pickers and account boxes listen to signals that setting them from code does not
 * send, so a refill is not taken for a new edit. Account texts wait in pendingTexts_ until the
 * typing pause ends, a field is left or another action flushes them. Saving, and the button that
 * offers it, depend on the typed name compared with the stored profiles.
 */
#include "ui/mapping/column_mapping_view.h"

#include "base/text.h"
#include "flow/conversion_flow.h"
#include "mapping/account_field_checks.h"
#include "ui/mapping/formats_group.h"
#include "ui/look/app_colours.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/mapping/mapping_profile_picker.h"
#include "ui/mapping/proposal_marks.h"
#include "ui/mapping/qfx_output_box.h"
#include "ui/support/core_texts.h"
#include "ui/support/dialogs.h"
#include "ui/support/qt_text.h"
#include "ui/support/wheel_guard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace tv::ui {

using mapping::MappingProfile;
using mapping::QFXField;

namespace {

constexpr int kSpacing = 8;
constexpr int kHeaderWidth = 160;
constexpr int kFieldPickerWidth = 220;
constexpr int kSettingWidth = 280;
constexpr int kCurrencyWidth = 120;
// Columns listed with a picker: a file of thousands of columns would otherwise build as many rows
// of widgets, which takes minutes; nobody maps a column that far right by hand.
constexpr std::size_t kListedColumns = 500;

// The line sits in a box of its own so that it can have 4 pixels of air above and below; the
// parent owns the box.
QWidget *divider(QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 4);
    auto *line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    return box;
}

// Installs the layout on `owner`, which must not have one yet, since a widget takes only one
// layout.
QHBoxLayout *row(QWidget *owner) {
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    return layout;
}

QLabel *headline(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(headlineFont(parent->font()));
    return label;
}

// The name doubles as placeholder and accessible name, so the field stays recognisable to a screen
// reader once text hides the placeholder.
QLineEdit *textField(const QString &name, int maximumWidth, QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(name);
    field->setAccessibleName(name);
    field->setMaximumWidth(maximumWidth);
    return field;
}

// Position in allQFXFields, which is also the picker's index because rebuildColumnRows() adds the
// items in that order. A value not in the list gives the list's size, an index no item has.
int comboIndexOf(QFXField field) {
    const auto at = std::find(mapping::allQFXFields.begin(), mapping::allQFXFields.end(), field);
    return static_cast<int>(at - mapping::allQFXFields.begin());
}

// Deletes a replaced part of the pane once control is back in the event loop: the click that
// replaced it may still be running in one of its buttons.
void retire(QWidget *widget) {
    if (widget == nullptr) return;
    // Hidden at once: the widget is still a child of the pane until the deferred deletion and
    // would otherwise stay on screen beside its replacement.
    widget->hide();
    widget->deleteLater();
}

} // namespace

std::unique_ptr<QMessageBox> makeDeleteProfileQuestion(QWidget *parent, const QString &profileName) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Warning);
    // A profile name is free text; as plain text, one like "<b>Joint</b>" is shown letter by
    // letter instead of being read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(ColumnMappingView::tr("Delete mapping profile \"%1\"? This cannot be undone.").arg(profileName));
    box->addButton(ColumnMappingView::tr("Delete"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(ColumnMappingView::tr("Cancel"), QMessageBox::RejectRole);
    // Return must never delete by accident.
    box->setDefaultButton(cancel);
    // Escape and closing the box then count as a click on Cancel, whose reject role deleteChosen()
    // takes as a no.
    box->setEscapeButton(cancel);
    return box;
}

// Judged by the button's role, not its label, so the answer does not depend on the translation. No
// clicked button at all counts as a no.
bool deleteChosen(const QMessageBox &question) {
    QAbstractButton *clicked = question.clickedButton();
    return clicked != nullptr && question.buttonRole(clicked) == QMessageBox::DestructiveRole;
}

// Creates the parts from top to bottom in stack_. The flow's notices are connected only after
// that, because refresh() reaches into nearly all of these widgets and must not run before they
// exist.
ColumnMappingView::ColumnMappingView(FlowBridge &bridge, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent), bridge_(bridge), dialogs_(dialogs) {
    setObjectName(QStringLiteral("columnMappingView"));
    stack_ = new QVBoxLayout(this);
    stack_->setSpacing(kSpacing);

    // Profile row.
    auto *profileRow = new QWidget(this);
    auto *profileLayout = row(profileRow);
    picker_ = new MappingProfilePicker(
        [this](std::optional<base::Uuid> id) {
            // Typed account texts belong to the profile they were typed into: they count as its
            // unsaved edits before the switch is judged.
            flushPendingEdits();
            return bridge_.selectProfile(id);
        },
        profileRow);
    picker_->setMaximumWidth(std::max(kSettingWidth, picker_->maximumWidth())); // its label may need more
    deleteButton_ = new QPushButton(tr("Delete Profile\u2026"), profileRow);
    deleteButton_->setObjectName(QStringLiteral("deleteProfileButton"));
    setTextColour(deleteButton_, appRed(palette()));
    connect(deleteButton_, &QPushButton::clicked, this, &ColumnMappingView::askToDelete);
    profileLayout->addWidget(picker_, 1);
    profileLayout->addWidget(deleteButton_);
    profileLayout->addStretch(1);
    stack_->addWidget(profileRow);
    proposalBar_ = new ProposalBar(bridge_, *this);
    stack_->addWidget(proposalBar_);

    // Column rows: built per header row.
    columnsBox_ = new QWidget(this);
    // The empty box marks the place of the column rows in the stack; rebuildColumnRows() swaps it
    // for the built rows.
    stack_->addWidget(columnsBox_);

    // Template editors of fields no single column feeds.
    unmappedRow_ = new QWidget(this);
    auto *unmappedLayout = row(unmappedRow_);
    // Called only while the constructor runs, so capturing its locals by reference is fine here.
    // The click handler inside lives as long as the button and therefore captures the field and
    // the button by value.
    const auto unmappedButton = [&](QFXField field) {
        auto *button = new QPushButton(tr("%1 Advanced\u2026").arg(fieldLabel(field)), unmappedRow_);
        connect(button, &QPushButton::clicked, this, [this, field, button] { openEditor(field, button); });
        unmappedLayout->addWidget(button);
        return button;
    };
    unmappedPayee_ = unmappedButton(QFXField::payee);
    unmappedMemo_ = unmappedButton(QFXField::memo);
    unmappedLayout->addStretch(1);
    stack_->addWidget(unmappedRow_);

    renameRulesButton_ = new QPushButton(this);
    renameRulesButton_->setObjectName(QStringLiteral("renameRulesButton"));
    renameRulesButton_->setToolTip(tr("Rename specific transactions, e.g. by merchant and amount"));
    // The callback is looked up at the click, so the window may set it after the pane is built.
    connect(renameRulesButton_, &QPushButton::clicked, this, [this] {
        if (openRenameRules) openRenameRules();
    });
    stack_->addWidget(renameRulesButton_, 0, Qt::AlignLeft);
    stack_->addWidget(divider(this));

    // How the amounts are written.
    formats_ = new FormatsGroup(
        bridge_, [this](const std::function<void(MappingProfile &)> &change) { edit(change); }, this);
    stack_->addWidget(formats_);
    stack_->addWidget(divider(this));

    // Account settings.
    stack_->addWidget(headline(tr("Account Settings"), this));
    auto *settings = new QWidget(this);
    auto *form = accountForm_ = new QFormLayout(settings);
    form->setContentsMargins(0, 0, 0, 0);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    bankID_ = textField(tr("Bank ID"), kSettingWidth, settings);
    accountID_ = textField(tr("Account ID"), kSettingWidth, settings);
    accountType_ = new QComboBox(settings);
    accountType_->setAccessibleName(tr("Account type"));
    accountType_->setMaximumWidth(kSettingWidth);
    WheelGuard::guard(accountType_);
    // Same order as allAccountTypes: the handler below and refreshAccountSettings() turn index
    // into type and back by position in that list.
    for (const auto type : mapping::allAccountTypes) accountType_->addItem(toQString(mapping::toCode(type)));
    currency_ = textField(tr("Currency"), kCurrencyWidth, settings);
    form->addRow(tr("Bank ID"), bankID_);
    form->addRow(tr("Account ID"), accountID_);
    form->addRow(tr("Account type"), accountType_);
    form->addRow(tr("Currency"), currency_);
    stack_->addWidget(settings);
    // Told as the fields are typed; an export with such a field is refused with the same words.
    accountProblem_ = new QLabel(this);
    accountProblem_->setObjectName(QStringLiteral("accountProblem"));
    accountProblem_->setWordWrap(true);
    accountProblem_->setTextFormat(Qt::PlainText);
    accountProblem_->setFont(captionFont(font()));
    setTextColour(accountProblem_, appRed(palette()));
    accountProblem_->setVisible(false);
    stack_->addWidget(accountProblem_);
    // textEdited comes from the user's typing only, not from setText(), so filling a box from the
    // profile does not mark it as pending. editingFinished (Return, or leaving the field) hands
    // the text over without waiting for the pause.
    const auto bindText = [this](QLineEdit *field, AccountText which) {
        connect(field, &QLineEdit::textEdited, this, [this, which] { accountTyped(which); });
        connect(field, &QLineEdit::editingFinished, this, &ColumnMappingView::flushPendingEdits);
    };
    bindText(bankID_, AccountText::bankID);
    bindText(accountID_, AccountText::accountID);
    bindText(currency_, AccountText::currency);
    // `activated` is sent for a user's choice only; the setCurrentIndex() in
    // refreshAccountSettings() does not come back here as an edit.
    connect(accountType_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= mapping::allAccountTypes.size()) return;
        const auto type = mapping::allAccountTypes[static_cast<std::size_t>(index)];
        edit([type](MappingProfile &p) { p.accountSettings.accountType = type; });
    });
    // The file's own settings: its text, the program it is for, the institution in its sign-on.
    qfxOutput_ = new QFXOutputBox(
        bridge_, [this](const std::function<void(MappingProfile &)> &change) { edit(change); }, this);
    qfxOutput_->alignLabelsWith(form);
    stack_->addWidget(qfxOutput_);
    stack_->addWidget(divider(this));

    // Account identifiers.
    identifiers_ = new AccountIdentifiersBox(
        bridge_, [this](const std::function<void(MappingProfile &)> &change) { edit(change); }, this);
    stack_->addWidget(identifiers_);
    stack_->addWidget(divider(this));

    // Profile name and saving.
    auto *nameRow = new QWidget(this);
    auto *nameLayout = row(nameRow);
    profileName_ = textField(tr("Profile name"), 360, nameRow);
    profileName_->setMinimumWidth(200);
    saveButton_ = new QPushButton(nameRow);
    saveButton_->setObjectName(QStringLiteral("saveProfileButton"));
    nameLayout->addWidget(profileName_, 1);
    nameLayout->addWidget(saveButton_);
    nameLayout->addStretch(1);
    stack_->addWidget(nameRow);
    nameClash_ = new QLabel(this);
    nameClash_->setObjectName(QStringLiteral("nameClash"));
    nameClash_->setWordWrap(true);
    nameClash_->setTextFormat(Qt::PlainText);
    nameClash_->setFont(captionFont(font()));
    setTextColour(nameClash_, appRed(palette()));
    stack_->addWidget(nameClash_);
    // textChanged rather than textEdited: a name set from code must update the save button and the
    // clash line too. Both have to exist before this connection is made.
    connect(profileName_, &QLineEdit::textChanged, this, &ColumnMappingView::refreshSaving);
    connect(saveButton_, &QPushButton::clicked, this, &ColumnMappingView::save);

    stack_->addStretch(1);

    // Connected last; the two calls below then do the first fill, which no notice would trigger.
    connect(&bridge_, &FlowBridge::changed, this, &ColumnMappingView::flowChanged);
    resetTypedState();
    refresh();
}

ColumnMappingView::~ColumnMappingView() = default;

const flow::ConversionFlowViewModel &ColumnMappingView::flow() const { return bridge_.flow(); }

void ColumnMappingView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A window coming back from the dock is the same pane; going to the Mapping tab is a new one.
    if (event->spontaneous()) return;
    resetTypedState();
    refresh();
}

// Replaces a typed but unsaved name with the selected profile's, or empties the field when none is
// selected. The id is noted along with it, because refresh() compares that id with the selection
// to notice another profile.
void ColumnMappingView::resetTypedState() {
    const auto &selected = flow().selectedProfile();
    profileName_->setText(selected ? toQString(selected->name) : QString());
    nameTakenFrom_ = selected ? std::optional<base::Uuid>(selected->id) : std::nullopt;
    identifiers_->resetTypedState();
}

void ColumnMappingView::flowChanged(const flow::FieldSet &fields) {
    using flow::FlowField;
    // Must come before the refresh() below, which also refreshes the identifiers box and could
    // otherwise work with the previous sheet's numbers. A change of profile alone leaves them
    // valid, since the cells are the same.
    if (fields.has(FlowField::sheetGrids) || fields.has(FlowField::selectedSheetIndex) ||
        fields.has(FlowField::headerRowIndex))
        identifiers_->forgetCardNumbers();
    // Anything that can alter the header row, the profile list or the working copy refills the
    // whole pane, the formats group included; new mapped rows alone need just that group.
    if (fields.has(FlowField::sheetGrids) || fields.has(FlowField::selectedSheetIndex) ||
        fields.has(FlowField::headerRowIndex) || fields.has(FlowField::profiles) ||
        fields.has(FlowField::selectedProfile))
        refresh();
    else if (fields.has(FlowField::mappedRows))
        formats_->refresh(); // the amounts that could not be read may have changed
}

// Refills the pane from the flow without changing the profile, so it can run after any notice. The
// switch to another profile is dealt with first, because the later steps leave boxes with pending
// text alone.
void ColumnMappingView::refresh() {
    if (bridge_.isBusy()) return; // the flow is being changed elsewhere; its notice follows
    const auto &selected = flow().selectedProfile();
    const std::optional<base::Uuid> id = selected ? std::optional<base::Uuid>(selected->id) : std::nullopt;
    if (nameTakenFrom_ != id) {
        // Another profile (or none): the name and the texts still being typed were the old one's.
        nameTakenFrom_ = id;
        profileName_->setText(selected ? toQString(selected->name) : QString());
        // Dropped, not applied: the working copy is already the new profile, and a flush now would
        // write the old account's bank ID into it. With the marks gone, refreshAccountSettings()
        // fills these boxes again.
        pendingTexts_.clear();
        typingPause_.stop();
        qfxOutput_->forgetPendingTexts();
    }
    picker_->show(flow().profiles(), id);
    // A working copy that was never stored, such as a blank one, has nothing to delete.
    deleteButton_->setEnabled(selectedIsSaved());
    // Goes before refreshAdvancedButtons(), which reads the rows and titles this call may have
    // just replaced.
    refreshColumnRows();
    refreshAdvancedButtons();
    const std::size_t rules = selected ? selected->renameRules.size() : 0;
    renameRulesButton_->setText(tr("Rename rules\u2026 (%1)").arg(rules));
    formats_->refresh();
    refreshAccountSettings();
    qfxOutput_->refresh();
    identifiers_->refresh();
    refreshSaving();
    if (proposalBar_ != nullptr) proposalBar_->refresh();
}

// Rows are rebuilt only when the listed titles differ from those shown; otherwise the existing
// pickers are just set again, which is much cheaper and spares the widget the user is working in.
void ColumnMappingView::refreshColumnRows() {
    std::vector<std::string> headers;
    const import::RowView header = flow().headerRow();
    const std::size_t listed = std::min(header.size(), kListedColumns);
    headers.reserve(listed);
    // A title is shown elided in a box 160 wide: a header cell of megabytes is shown by its start.
    for (std::size_t i = 0; i < listed; ++i) headers.emplace_back(header[i].substr(0, 1000));
    // The flag makes the first call build even for an empty header row, whose empty list would
    // equal the initial shownHeaders_.
    if (!columnRowsBuilt_ || headers != shownHeaders_) rebuildColumnRows(headers);

    const auto &selected = flow().selectedProfile();
    for (const ColumnRow &r : columnRows_) {
        // A column without an entry shows the same as one stored as ignore; the difference is kept
        // in the profile only.
        QFXField field = QFXField::ignore;
        if (selected) {
            if (const auto it = selected->columnMappings.find(r.column); it != selected->columnMappings.end())
                field = it->second;
        }
        // Does not send `activated`, so setting the picker does not start another edit.
        r.picker->setCurrentIndex(comboIndexOf(field));
    }
}

// Makes a fresh box of rows and puts it in the old one's place. The pointers in columnRows_ belong
// to the old box, so they are cleared before it is retired.
void ColumnMappingView::rebuildColumnRows(const std::vector<std::string> &headers) {
    shownHeaders_ = headers;
    columnRowsBuilt_ = true;
    columnRows_.clear();
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const QString title = toQString(base::trim(headers[i]));
        // A blank title gets no row, but its column still counts: the titles "Date", "" and
        // "Amount" give rows for columns 0 and 2, the numbers the profile's mappings use.
        if (title.isEmpty()) continue;
        const int index = static_cast<int>(i);
        auto *line = new QWidget(box);
        auto *layout = row(line);
        ColumnRow r;
        r.column = index;
        r.header = new QLabel(line);
        r.header->setFixedWidth(kHeaderWidth);
        r.header->setTextFormat(Qt::PlainText);
        r.header->setText(r.header->fontMetrics().elidedText(title, Qt::ElideRight, kHeaderWidth));
        // The full title is offered as a tooltip only where eliding has cut it.
        if (r.header->text() != title) r.header->setToolTip(title);
        r.header->setAccessibleName(title);
        r.picker = new QComboBox(line);
        r.picker->setFixedWidth(kFieldPickerWidth);
        WheelGuard::guard(r.picker);
        r.picker->setAccessibleName(title);
        for (const QFXField field : mapping::allQFXFields) r.picker->addItem(fieldLabel(field));
        // The column number is captured by value, as the handler outlives this loop. The range
        // check covers index -1, which a combo box uses for no choice.
        connect(r.picker, qOverload<int>(&QComboBox::activated), this, [this, index](int chosen) {
            if (chosen < 0 || static_cast<std::size_t>(chosen) >= mapping::allQFXFields.size()) return;
            const QFXField field = mapping::allQFXFields[static_cast<std::size_t>(chosen)];
            // Ignore is stored too: the entry says the column was looked at and left out.
            edit([index, field](MappingProfile &p) { p.columnMappings[index] = field; });
        });
        r.advanced = new QPushButton(tr("Advanced"), line);
        r.advanced->hide();
        QPushButton *advanced = r.advanced;
        // The field is looked up at the click, not when the row is built: the column may have been
        // mapped to something else since, while the row stayed.
        connect(r.advanced, &QPushButton::clicked, this, [this, index, advanced] {
            const auto &selected = flow().selectedProfile();
            if (!selected) return;
            const auto it = selected->columnMappings.find(index);
            if (it != selected->columnMappings.end()) openEditor(it->second, advanced);
        });
        layout->addWidget(r.header);
        layout->addWidget(r.picker);
        layout->addWidget(r.advanced);
        layout->addStretch(1);
        column->addWidget(line);
        columnRows_.push_back(r);
    }
    // The titles passed in are already cut to the limit, so the real count comes from the flow:
    // with 2000 columns the note names the first 500 of 2000. Blank titles count among the 500
    // although they have no row.
    if (const std::size_t all = flow().headerRow().size(); all > headers.size()) {
        auto *note = new QLabel(tr("Only the first %1 of the file's %2 columns are listed.")
                                    .arg(headers.size())
                                    .arg(all),
                                box);
        note->setFont(captionFont(font()));
        setTextColour(note, secondaryText(palette()));
        column->addWidget(note);
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    box->show();
    QWidget *old = columnsBox_;
    // replaceWidget() hands back the layout item of the old widget, which is the caller's to
    // delete. The old widget itself is untouched by that and goes through retire().
    delete stack_->replaceWidget(old, box);
    columnsBox_ = box;
    retire(old);
}

// Decides where the template editor of payee and memo is offered: on the row of a column mapped to
// the field, or in the separate row below when no listed column feeds it.
void ColumnMappingView::refreshAdvancedButtons() {
    const auto &selected = flow().selectedProfile();
    const std::size_t columns = shownHeaders_.size();
    // Per field, the first column with a row that feeds it: the one that offers the editor.
    std::optional<int> firstPayee;
    std::optional<int> firstMemo;
    bool payeeMapped = false;
    bool memoMapped = false;
    if (selected) {
        for (const auto &[column, field] : selected->columnMappings) {
            // A profile may map columns this file does not have. With payee on column 7 and only 5
            // columns listed, payee counts as unmapped here and gets its button in the separate
            // row.
            if (column < 0 || static_cast<std::size_t>(column) >= columns) continue;
            if (field != QFXField::payee && field != QFXField::memo) continue;
            (field == QFXField::payee ? payeeMapped : memoMapped) = true;
            // Such a column has no row to carry the button, yet it has already been counted as
            // mapped above.
            if (base::isBlank(shownHeaders_[static_cast<std::size_t>(column)])) continue;
            auto &first = field == QFXField::payee ? firstPayee : firstMemo;
            if (!first) first = column;
        }
    }
    // An empty template counts as none, so the dot on the button stands for a template with
    // content.
    const auto hasTemplate = [&](QFXField field) {
        if (!selected) return false;
        const auto it = selected->fieldTemplates.find(field);
        return it != selected->fieldTemplates.end() && !it->second.empty();
    };
    for (const ColumnRow &r : columnRows_) {
        std::optional<QFXField> offers;
        // An empty optional equals no column number, so an unmapped field matches no row. One
        // column holds one field, so the two tests cannot both hold for the same row.
        if (firstPayee == r.column) offers = QFXField::payee;
        if (firstMemo == r.column) offers = QFXField::memo;
        r.advanced->setVisible(offers.has_value());
        if (offers) {
            r.advanced->setText(hasTemplate(*offers) ? tr("Advanced") + QStringLiteral(" \u25CF") : tr("Advanced"));
            // Both fields' buttons read "Advanced"; the accessible name tells which field this one
            // edits.
            r.advanced->setAccessibleName(tr("%1 Advanced").arg(fieldLabel(*offers)));
        }
    }
    unmappedPayee_->setVisible(!payeeMapped);
    unmappedMemo_->setVisible(!memoMapped);
    // Hidden as a whole when both buttons are, or an empty strip with its spacing would remain in
    // the pane.
    unmappedRow_->setVisible(!payeeMapped || !memoMapped);
}

// Without a selected profile the fields show the defaults of AccountSettings.
void ColumnMappingView::refreshAccountSettings() {
    const auto &selected = flow().selectedProfile();
    const mapping::AccountSettings settings = selected ? selected->accountSettings : mapping::AccountSettings{};
    const auto show = [this](QLineEdit *field, AccountText which, const std::string &value) {
        // A box still waiting for the typing pause keeps what was typed.
        if (pendingTexts_.count(which) != 0) return;
        const QString text = toQString(value);
        // Left alone when equal, because setText() moves the cursor to the end and clears the
        // selection and the undo history.
        if (field->text() != text) field->setText(text);
    };
    show(bankID_, AccountText::bankID, settings.bankID);
    show(accountID_, AccountText::accountID, settings.accountID);
    show(currency_, AccountText::currency, settings.currency);
    const auto type = std::find(mapping::allAccountTypes.begin(), mapping::allAccountTypes.end(), settings.accountType);
    accountType_->setCurrentIndex(static_cast<int>(type - mapping::allAccountTypes.begin()));
    // Only the fields the statement form writes; a bank id typed before stays in the profile.
    accountForm_->setRowVisible(bankID_, !mapping::isCreditCard(settings.accountType));
    // Comes last because it reads the boxes, which have to hold their new texts by then.
    showAccountProblem();
}

void ColumnMappingView::showAccountProblem() {
    // The fields as shown: a box waiting for the typing pause is told at once.
    mapping::AccountSettings shown;
    shown.bankID = toStdString(bankID_->text());
    shown.accountID = toStdString(accountID_->text());
    shown.currency = toStdString(currency_->text());
    const auto problem = mapping::accountSettingsProblem(shown);
    accountProblem_->setVisible(problem.has_value());
    if (!problem) {
        accountProblem_->clear();
        return;
    }
    QString text = toQString(problem->message);
    // The message becomes a sentence here, with a capital first letter and a full stop. The check
    // is needed since an empty string has no first character to change.
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    accountProblem_->setText(text + QLatin1Char('.'));
}

// Runs on each change of the name and at the end of refresh(), as both the text and the stored
// profiles decide the outcome. An empty name only disables the button; a clash is also explained.
void ColumnMappingView::refreshSaving() {
    const bool clash = nameClash();
    const std::string name = trimmedName();
    saveButton_->setText(nameUnchanged() ? tr("Update profile") : tr("Save as new profile"));
    saveButton_->setEnabled(!name.empty() && !clash);
    nameClash_->setVisible(clash);
    if (clash)
        nameClash_->setText(
            tr("Another profile is already named \"%1\". Pick a different name to save a copy.")
                .arg(toQString(name)));
    else
        nameClash_->clear();
}

// Surrounding blanks do not count: "  Joint " is compared and saved as "Joint", and blanks alone
// give an empty name, which cannot be saved.
std::string ColumnMappingView::trimmedName() const { return std::string(base::trim(toStdString(profileName_->text()))); }

// Matched by id, so a stored profile with unsaved edits in its working copy still counts as saved.
bool ColumnMappingView::selectedIsSaved() const {
    const auto &selected = flow().selectedProfile();
    if (!selected) return false;
    const auto &profiles = flow().profiles();
    return std::any_of(profiles.begin(), profiles.end(), [&](const MappingProfile &p) { return p.id == selected->id; });
}

// The selected profile is left out by its id, so keeping its own name is no clash. With nothing
// selected, every stored profile is compared. Case is ignored: another profile called "Joint"
// blocks "joint".
bool ColumnMappingView::nameClash() const {
    const std::string name = trimmedName();
    const auto &selected = flow().selectedProfile();
    const auto &profiles = flow().profiles();
    return std::any_of(profiles.begin(), profiles.end(), [&](const MappingProfile &p) {
        return (!selected || p.id != selected->id) && base::equalsIgnoringCase(p.name, name);
    });
}

// True when saving would update the stored profile instead of adding one. selectedIsSaved() has to
// be asked first: it is false without a selection, which keeps the dereference after it from
// running.
bool ColumnMappingView::nameUnchanged() const {
    return selectedIsSaved() && flow().selectedProfile()->name == trimmedName();
}

// The one way from this pane's widgets to the working copy. While the bridge is busy it returns
// before touching anything, so pending texts keep their marks. An empty `change` is allowed and
// hands over just the pending texts.
void ColumnMappingView::edit(const std::function<void(MappingProfile &)> &change) {
    if (bridge_.isBusy()) return;
    const auto &selected = flow().selectedProfile();
    MappingProfile profile = selected ? *selected : MappingProfile::blank();
    // Texts still being typed go along with any other edit, so both reach the flow in one
    // hand-over instead of two.
    applyPendingTexts(profile);
    qfxOutput_->applyPendingTexts(profile);
    if (change) change(profile);
    bridge_.setSelectedProfile(std::move(profile));
}

// The problem line follows every keystroke, but the hand-over waits: each key restarts the pause,
// so "12345" typed without a break causes one hand-over, not five.
void ColumnMappingView::accountTyped(AccountText which) {
    showAccountProblem();
    pendingTexts_.insert(which);
    typingPause_.restart();
}

// Reads the boxes as they are now; the set only records which ones were typed into. The caller
// must pass the profile on to the flow: once the marks are cleared, the next refresh overwrites
// the boxes with the flow's values.
void ColumnMappingView::applyPendingTexts(MappingProfile &profile) {
    typingPause_.stop();
    for (const AccountText which : pendingTexts_) {
        switch (which) {
        case AccountText::bankID: profile.accountSettings.bankID = toStdString(bankID_->text()); break;
        case AccountText::accountID: profile.accountSettings.accountID = toStdString(accountID_->text()); break;
        case AccountText::currency: profile.accountSettings.currency = toStdString(currency_->text()); break;
        }
    }
    pendingTexts_.clear();
}

void ColumnMappingView::flushPendingEdits() {
    // Without this check, merely leaving an account field would hand over a profile and start a
    // remap, even a blank one where none was selected.
    if (pendingTexts_.empty() && !qfxOutput_->hasPendingTexts()) return;
    if (bridge_.isBusy()) {
        // A remap is running on another thread: try again after it.
        typingPause_.restart();
        return;
    }
    // The empty function adds no change of its own; edit() applies the pending texts and clears
    // their marks.
    edit({});
}

// Flushed first, so that the editor opens on a working copy that holds what was just typed.
void ColumnMappingView::openEditor(QFXField field, QWidget *anchor) {
    flushPendingEdits();
    if (openTemplateEditor) openTemplateEditor(field, anchor);
}

// Runs the question through runQuestion when that is set, otherwise in a nested event loop, and
// deletes only on a clear yes.
void ColumnMappingView::askToDelete() {
    const auto &selected = flow().selectedProfile();
    std::unique_ptr<QMessageBox> question =
        makeDeleteProfileQuestion(this, selected ? toQString(selected->name) : QString());
    if (runQuestion) {
        runQuestion(*question);
    } else {
        question->setWindowModality(Qt::WindowModal);
        // The window may close under the question and take the box with it.
        QPointer<QMessageBox> alive(question.get());
        question->exec();
        // The box is this pane's child. If the pane is destroyed during exec(), the box is gone
        // too: the unique_ptr has to let go or it would be deleted twice, and no member may be
        // touched any more.
        if (alive.isNull()) {
            (void)question.release();
            return;
        }
    }
    if (!deleteChosen(*question)) return;
    if (const auto &current = flow().selectedProfile()) bridge_.deleteProfile(*current);
}

// Stores a copy of the working profile under the typed name, either over the stored one or as a
// new one. The pending texts are flushed first so that the copy is taken with them in it.
void ColumnMappingView::save() {
    flushPendingEdits();
    const std::string name = trimmedName();
    // Checked here as well as on the button, so the rule does not hang on the button's state.
    if (name.empty() || nameClash()) return;
    const auto &selected = flow().selectedProfile();
    MappingProfile profile = selected ? *selected : MappingProfile::blank();
    // A new name is a new profile: the one it came from stays as it was stored.
    if (!nameUnchanged()) profile.id = base::Uuid::random();
    // Only the copy is renamed. nameUnchanged() below still compares with the flow's working copy,
    // so it gives the same answer as above: typing "Joint" over a saved "Checking" means a new id
    // and no question about FITIDs.
    profile.name = name;
    // An update that would give rows exported before other FITIDs says how many first.
    if (nameUnchanged())
        if (const std::size_t rows = bridge_.exportedRowsWithOtherFitids(profile);
            rows > 0 && !dialogs_.askUpdateChangingFitids(this, rows))
            return;
    bridge_.saveProfile(profile);
}

// Searched by column number, not by position: blank titles leave gaps, so with rows for columns 0
// and 2 the second row is column 2. This also holds for the two lookups below. The pointers last
// until the rows are rebuilt.
QLabel *ColumnMappingView::headerLabel(int column) const {
    for (const ColumnRow &r : columnRows_)
        if (r.column == column) return r.header;
    return nullptr;
}

QComboBox *ColumnMappingView::fieldPicker(int column) const {
    for (const ColumnRow &r : columnRows_)
        if (r.column == column) return r.picker;
    return nullptr;
}

QPushButton *ColumnMappingView::advancedButton(int column) const {
    for (const ColumnRow &r : columnRows_)
        if (r.column == column) return r.advanced;
    return nullptr;
}

// Just payee and memo have such a button; any other field gives null.
QPushButton *ColumnMappingView::unmappedFieldButton(QFXField field) const {
    if (field == QFXField::payee) return unmappedPayee_;
    if (field == QFXField::memo) return unmappedMemo_;
    return nullptr;
}

} // namespace tv::ui
