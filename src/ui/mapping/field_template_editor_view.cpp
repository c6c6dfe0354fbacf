/*
 * Builds the popup for one field's template and its column rules, and carries edits between its
 * text boxes and the selected profile held by the flow. Typed text first lands in pendingTemplate_
 * and pendingRules_, and store() later merges it into a copy of the profile and hands that copy to
 * the bridge. In the other direction refresh() refills the menu, the boxes and the rule sections
 * from the flow, skipping boxes with pending text. Both directions wait until the flow is not busy
 * and no refresh is running. Hiding the popup starts closeDown(), which stores what is pending
 * before the widget is deleted.
 */
#include "ui/mapping/field_template_editor_view.h"

#include "base/text.h"
#include "mapping/field_template.h"
#include "mapping/icu_regex.h"
#include "ui/look/app_colours.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/support/core_texts.h"
#include "ui/support/qt_text.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <variant>

namespace tv::ui {

namespace {

using mapping::ColumnTransformRule;
using mapping::MappingProfile;
using TargetBox = FieldTemplateEditorView::InsertTarget::Box;

// The header cells a column name can be taken from: trimmed, blanks left out, duplicates kept (the
// menu shows what the file has).
std::vector<std::string> insertableNames(import::RowView header) {
    // Cells { " Date ", "", "Name", "Name" } give Date, Name, Name. The names are copied into
    // strings, so the result does not depend on the header view staying valid.
    std::vector<std::string> names;
    for (std::string_view cell : header) {
        const std::string_view name = base::trim(cell);
        if (!name.empty()) names.emplace_back(name);
    }
    return names;
}

// The rules stored for one column of one field, or nothing when there is no such list.
std::vector<ColumnTransformRule> *storedRules(MappingProfile &profile, mapping::QFXField field, int column) {
    // Uses find rather than operator[], so a lookup adds no empty lists; store() compares the
    // profile with its earlier copy, and an added list would count as a change. The returned
    // pointer leads into `profile` and is good only while that list exists.
    const auto forField = profile.columnTransforms.find(field);
    if (forField == profile.columnTransforms.end()) return nullptr;
    const auto forColumn = forField->second.find(column);
    if (forColumn == forField->second.end()) return nullptr;
    return &forColumn->second;
}

// Returns a reference into the rule, so callers can assign through it. Any box other than
// `pattern` selects the replacement, so callers must not pass `fieldTemplate`.
std::string &ruleText(ColumnTransformRule &rule, TargetBox box) {
    return box == TargetBox::pattern ? rule.pattern : rule.replacement;
}

} // namespace

// Creates the fixed widgets, then fills them through refresh(). The popup is parented to the
// anchor's window, not to the anchor itself, and without an anchor it has no parent.
FieldTemplateEditorView::FieldTemplateEditorView(FlowBridge &bridge, mapping::QFXField field, QWidget *anchor)
    : QFrame(anchor != nullptr ? anchor->window() : nullptr, Qt::Popup), bridge_(&bridge), field_(field),
      anchor_(anchor) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The width is fixed, so the later adjustSize() calls change only the height as sections and
    // rules come and go.
    setFixedWidth(kWidth);
    const QString titleText = tr("%1 template").arg(fieldLabel(field));
    setAccessibleName(titleText);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);

    title_ = new QLabel(titleText, this);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(headlineFont(font()));
    layout->addWidget(title_);

    templateEdit_ = new QLineEdit(this);
    templateEdit_->setPlaceholderText(tr("Template"));
    templateEdit_->setAccessibleName(tr("Template"));
    templateEdit_->setMinimumWidth(320);
    track(templateEdit_);
    // textEdited fires for the user's edits but not for setText(), so refilling the box from the
    // flow is not mistaken for typing.
    connect(templateEdit_, &QLineEdit::textEdited, this, &FieldTemplateEditorView::templateTyped);
    // editingFinished comes on Return and on loss of focus; both store at once instead of waiting
    // for the typing pause.
    connect(templateEdit_, &QLineEdit::editingFinished, this, &FieldTemplateEditorView::applyPendingEdits);
    layout->addWidget(templateEdit_);

    insertButton_ = new QPushButton(tr("Insert column\u2026"), this);
    insertButton_->setToolTip(tr("Inserts the column name into the text box you last clicked: "
                                 "{Name} in the template, plain name in a rule"));
    insertButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    insertMenu_ = new QMenu(insertButton_);
    insertButton_->setMenu(insertMenu_);
    layout->addWidget(insertButton_, 0, Qt::AlignLeft);

    auto *sectionsHost = new QWidget(this);
    sectionsLayout_ = new QVBoxLayout(sectionsHost);
    sectionsLayout_->setContentsMargins(0, 0, 0, 0);
    sectionsLayout_->setSpacing(12);
    // Hidden while there are no sections, so the empty host takes no space or spacing in the
    // popup; refreshSections() shows it when a column needs one.
    sectionsHost->hide();
    layout->addWidget(sectionsHost);

    doneButton_ = new QPushButton(tr("Done"), this);
    connect(doneButton_, &QPushButton::clicked, this, &FieldTemplateEditorView::doneClicked);
    layout->addWidget(doneButton_, 0, Qt::AlignLeft);

    connect(&bridge, &FlowBridge::changed, this, &FieldTemplateEditorView::refresh);
    // refresh() does nothing while the flow is busy, so a change announced in that time would be
    // missed. Refreshing again when the suspension ends catches up.
    connect(&bridge, &FlowBridge::suspended, this, [this](bool suspended) {
        if (!suspended) refresh();
    });
    // Needs every widget above to exist, since it writes to the template box, the menu, the
    // sections and the tab order.
    refresh();
}

FieldTemplateEditorView::~FieldTemplateEditorView() = default;

// Refreshes and resizes before placing, because the position depends on the final width and
// height. Without an anchor the popup opens at the mouse cursor on the primary screen.
void FieldTemplateEditorView::popUp() {
    refresh();
    adjustSize();
    QPoint at = QCursor::pos();
    QScreen *screen = QGuiApplication::primaryScreen();
    int anchorTop = at.y();
    if (anchor_) {
        at = anchor_->mapToGlobal(QPoint(0, anchor_->height()));
        anchorTop = anchor_->mapToGlobal(QPoint(0, 0)).y();
        if (anchor_->screen() != nullptr) screen = anchor_->screen();
    }
    if (screen != nullptr) {
        const QRect room = screen->availableGeometry();
        // QRect::right() is left + width - 1, hence the + 1. On a screen spanning 0 to 1919 with a
        // popup 400 wide, an anchor at x = 1700 gives min(1700, 1920 - 400) = 1520. The outer max
        // keeps the left edge visible if the popup is wider than the screen.
        at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - width())));
        // Above the button when there is no room below it.
        if (at.y() + height() > room.bottom() + 1) at.setY(std::max(room.top(), anchorTop - height()));
    }
    move(at);
    show();
    // The focus event passes through eventFilter(), so the template also becomes the target for
    // inserted column names each time the popup opens.
    templateEdit_->setFocus(Qt::PopupFocusReason);
}

// --- What is shown ----------------------------------------------------------------------------

bool FieldTemplateEditorView::flowReadable() const { return bridge_ && !bridge_->isBusy(); }

// Reads bridge_ unchecked, so call it only after flowReadable() returned true. The result is only
// displayed: a suggestion made from the column mappings enters the profile once the user types in
// the box or inserts a name into it.
std::string FieldTemplateEditorView::shownTemplate() const {
    const auto &flow = bridge_->flow();
    const auto &selected = flow.selectedProfile();
    if (!selected) return {};
    const auto stored = selected->fieldTemplates.find(field_);
    if (stored != selected->fieldTemplates.end()) return stored->second;
    // Nothing stored yet: start from the first named column mapped to the field, so that adding
    // a second column is a matter of appending it.
    const import::RowView header = bridge_->flow().headerRow();
    // Mappings to other fields, negative columns, columns past the end of the header and blank
    // header cells are skipped. With a header of Date, Payee and column 1 mapped to this field,
    // the result is "{Payee}".
    for (const auto &[column, mapped] : selected->columnMappings) {
        if (mapped != field_ || column < 0 || static_cast<std::size_t>(column) >= header.size()) continue;
        const std::string_view name = base::trim(header[static_cast<std::size_t>(column)]);
        if (!name.empty()) return "{" + std::string(name) + "}";
    }
    return {};
}

// Works on a copy, so laying the pending texts over the rules leaves the profile untouched. Like
// shownTemplate() it needs a live bridge.
std::vector<ColumnTransformRule> FieldTemplateEditorView::shownRules(int column) const {
    std::vector<ColumnTransformRule> rules;
    if (const auto &selected = bridge_->flow().selectedProfile()) {
        const auto forField = selected->columnTransforms.find(field_);
        if (forField != selected->columnTransforms.end()) {
            const auto forColumn = forField->second.find(column);
            if (forColumn != forField->second.end()) rules = forColumn->second;
        }
    }
    // Pending texts are matched by position. One that points past the end of the stored list is
    // ignored here, so typing cannot create a rule.
    for (const auto &[key, text] : pendingRules_) {
        const auto &[pendingColumn, rule, box] = key;
        if (pendingColumn == column && rule >= 0 && static_cast<std::size_t>(rule) < rules.size())
            ruleText(rules[static_cast<std::size_t>(rule)], box) = text;
    }
    return rules;
}

// Parses the text in the box, not the stored template, so sections can follow each keystroke. With
// a header of Name, City, the text "{City} {Name} {City}" gives columns 1, 0: order of first use,
// without repeats. While the flow is busy the result is empty, which does not mean the template
// uses no columns.
std::vector<int> FieldTemplateEditorView::ruleColumns() const {
    std::vector<int> columns;
    if (!flowReadable()) return columns;
    const import::RowView header = bridge_->flow().headerRow();
    const std::string text = templateEdit_->text().toStdString();
    for (const auto &segment : mapping::parseSegments(text)) {
        const auto *placeholder = std::get_if<mapping::Placeholder>(&segment);
        // "{}" is a template error, not the name of a blank header cell.
        if (placeholder == nullptr || base::isBlank(placeholder->text)) continue;
        const std::optional<int> column = mapping::resolveColumn(placeholder->text, header);
        if (column && std::find(columns.begin(), columns.end(), *column) == columns.end()) columns.push_back(*column);
    }
    return columns;
}

void FieldTemplateEditorView::refresh() {
    // refreshing_ also stops a nested refresh: changing boxes and moving focus emits signals that
    // can lead back here while the sections are half rebuilt.
    if (!flowReadable() || refreshing_) return;
    refreshing_ = true;
    // Text still waiting to be stored wins over the flow's. The comparison avoids a needless
    // setText(), which would move the cursor to the end and drop the undo history.
    if (!pendingTemplate_) {
        const QString text = QString::fromStdString(shownTemplate());
        if (templateEdit_->text() != text) templateEdit_->setText(text);
    }
    refreshMenu();
    refreshSections();
    refreshing_ = false;
}

void FieldTemplateEditorView::refreshMenu() {
    // Rebuilt from scratch on each refresh, because the header row may be a different one by now.
    insertMenu_->clear();
    const std::vector<std::string> names = insertableNames(bridge_->flow().headerRow());
    for (const std::string &name : names) {
        const QString text = QString::fromStdString(name);
        QString title = text;
        title.replace(QLatin1Char('&'), QStringLiteral("&&")); // a name, not a mnemonic
        QAction *action = insertMenu_->addAction(title);
        // Captures the unescaped name: a column "R&D" has the menu title "R&&D" but is inserted as
        // "R&D".
        connect(action, &QAction::triggered, this, [this, text] { insertColumnName(text); });
    }
    insertButton_->setEnabled(!names.empty());
}

// Brings the sections in line with the columns the template uses: drops unused ones, reuses or
// makes the rest in order, then fills their rows. Only widgets are removed here, not stored rules,
// so typing a placeholder again brings its rules back.
void FieldTemplateEditorView::refreshSections() {
    const std::vector<int> columns = ruleColumns();
    bool reshaped = false;
    for (auto section = sections_.begin(); section != sections_.end();) {
        if (std::find(columns.begin(), columns.end(), section->column) != columns.end()) {
            ++section;
            continue;
        }
        sectionsLayout_->removeWidget(section->box);
        retire(section->box, doneButton_);
        section = sections_.erase(section);
        reshaped = true;
    }
    std::vector<Section> ordered;
    ordered.reserve(columns.size());
    for (int column : columns) {
        const auto existing = std::find_if(sections_.begin(), sections_.end(),
                                           [column](const Section &s) { return s.column == column; });
        if (existing != sections_.end()) {
            // Reusing the section keeps its boxes, with their cursor and focus. Moving out of
            // sections_ is fine because `columns` has no duplicates, so no section is picked
            // twice.
            ordered.push_back(std::move(*existing));
        } else {
            ordered.push_back(makeSection(column));
            reshaped = true;
        }
    }
    // A new box is not in the layout yet, so indexOf() returns -1 and this is true for it as well.
    // That is how new sections get added below.
    const bool reordered = [&] {
        for (std::size_t i = 0; i < ordered.size(); ++i)
            if (sectionsLayout_->indexOf(ordered[i].box) != static_cast<int>(i)) return true;
        return false;
    }();
    if (reordered) {
        // All boxes are taken out before any goes back, so appending them one by one gives exactly
        // the order of `ordered`.
        for (const Section &section : ordered) sectionsLayout_->removeWidget(section.box);
        for (const Section &section : ordered) {
            sectionsLayout_->addWidget(section.box);
            // A child created after its parent was shown stays hidden until it is shown
            // explicitly; the same goes for new rows in fillRows().
            section.box->show();
        }
    }
    sections_ = std::move(ordered);
    for (Section &section : sections_) fillRows(section);
    sectionsLayout_->parentWidget()->setVisible(!sections_.empty());
    if (reshaped || reordered) adjustSize();
    fixTabOrder();
}

// Rows are made after the Done button, so the order of creation is not the order of reading.
void FieldTemplateEditorView::fixTabOrder() {
    // Each call links a widget to the one before it, so the chain runs from the insert button
    // through each section's rows and Add Rule button to Done.
    QWidget *previous = insertButton_;
    const auto next = [&previous](QWidget *widget) {
        setTabOrder(previous, widget);
        previous = widget;
    };
    for (const Section &section : sections_) {
        for (const RuleRow &row : section.rows) {
            next(row.pattern);
            next(row.replacement);
            next(row.remove);
        }
        next(section.addRule);
    }
    next(doneButton_);
}

// Builds an empty section. Its box enters the layout in refreshSections(), and fillRows() supplies
// the heading text and the rows.
FieldTemplateEditorView::Section FieldTemplateEditorView::makeSection(int column) {
    Section section;
    section.column = column;
    section.box = new QWidget(sectionsLayout_->parentWidget());
    auto *layout = new QVBoxLayout(section.box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    section.heading = new QLabel(section.box);
    // The heading contains a name from the imported file; plain text keeps Qt from treating tags
    // in it as markup.
    section.heading->setTextFormat(Qt::PlainText);
    section.heading->setFont(calloutFont(font()));
    layout->addWidget(section.heading);

    auto *rows = new QWidget(section.box);
    section.rowsLayout = new QVBoxLayout(rows);
    section.rowsLayout->setContentsMargins(0, 0, 0, 0);
    section.rowsLayout->setSpacing(4);
    layout->addWidget(rows);

    section.addRule = new QPushButton(tr("Add Rule"), section.box);
    connect(section.addRule, &QPushButton::clicked, this, [this, column] { addRule(column); });
    layout->addWidget(section.addRule, 0, Qt::AlignLeft);
    return section;
}

// The row's handlers capture `column` and `rule` by value, so a row must keep its position for
// life. fillRows() ensures this by adding and removing rows only at the end: when rule 0 of 3 is
// removed, the texts move up one row and row 2 goes.
FieldTemplateEditorView::RuleRow FieldTemplateEditorView::makeRuleRow(QWidget *parent, int column, int rule) {
    RuleRow row;
    row.row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row.row);
    layout->setContentsMargins(0, 0, 0, 0);

    row.pattern = new QLineEdit(row.row);
    row.pattern->setPlaceholderText(tr("Pattern"));
    row.pattern->setAccessibleName(tr("Pattern"));
    // textChanged also fires for setText(), so the colour follows refilled text too, while
    // ruleTyped() below hears only the user's edits.
    connect(row.pattern, &QLineEdit::textChanged, this, [this, edit = row.pattern] { colourPattern(edit); });
    connect(row.pattern, &QLineEdit::textEdited, this,
            [this, column, rule](const QString &text) { ruleTyped(column, rule, TargetBox::pattern, text); });

    row.replacement = new QLineEdit(row.row);
    row.replacement->setPlaceholderText(tr("Replacement"));
    row.replacement->setAccessibleName(tr("Replacement"));
    connect(row.replacement, &QLineEdit::textEdited, this,
            [this, column, rule](const QString &text) { ruleTyped(column, rule, TargetBox::replacement, text); });

    for (QLineEdit *edit : {row.pattern, row.replacement}) {
        track(edit);
        connect(edit, &QLineEdit::editingFinished, this, &FieldTemplateEditorView::applyPendingEdits);
        // In a popup of fixed width a real pattern is often longer than its box: the whole text
        // shows on hover.
        connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) { edit->setToolTip(text); });
    }
    // Patterns run longer than replacements, so they get the larger share of the row.
    layout->addWidget(row.pattern, 3);
    layout->addWidget(row.replacement, 2);

    row.remove = new QPushButton(tr("Remove"), row.row);
    connect(row.remove, &QPushButton::clicked, this, [this, column, rule] { removeRule(column, rule); });
    layout->addWidget(row.remove);
    return row;
}

void FieldTemplateEditorView::fillRows(Section &section) {
    // The header row may have moved since the section was made.
    const import::RowView header = bridge_->flow().headerRow();
    const std::string_view name = base::trim(header.cellOrEmpty(static_cast<std::size_t>(section.column)));
    section.heading->setText(tr("Rules for \"%1\"").arg(toQString(name)));
    const std::vector<ColumnTransformRule> rules = shownRules(section.column);
    // Surplus rows go from the end. With 3 rows and 2 rules, row 2 is retired, and after
    // pop_back() the new size, 2, is the index of the row that went.
    while (section.rows.size() > rules.size()) {
        retire(section.rows.back().row, section.addRule);
        section.rows.pop_back();
        // Text typed into a rule that is gone must not land in a rule added later at its place.
        const int gone = static_cast<int>(section.rows.size());
        pendingRules_.erase({section.column, gone, TargetBox::pattern});
        pendingRules_.erase({section.column, gone, TargetBox::replacement});
    }
    while (section.rows.size() < rules.size()) {
        RuleRow row =
            makeRuleRow(section.rowsLayout->parentWidget(), section.column, static_cast<int>(section.rows.size()));
        section.rowsLayout->addWidget(row.row);
        row.row->show();
        section.rows.push_back(row);
    }
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const int rule = static_cast<int>(i);
        const auto show = [&](QLineEdit *edit, TargetBox box, const std::string &text) {
            if (pendingRules_.count({section.column, rule, box}) != 0) return; // being typed
            const QString shown = QString::fromStdString(text);
            if (edit->text() != shown) edit->setText(shown);
        };
        show(section.rows[i].pattern, TargetBox::pattern, rules[i].pattern);
        show(section.rows[i].replacement, TargetBox::replacement, rules[i].replacement);
        // Called even when the text did not change, since a skipped setText() emits no
        // textChanged.
        colourPattern(section.rows[i].pattern);
    }
}

// Focus has to move before hide(), because hiding a focused widget makes Qt pass the focus on by
// itself. deleteLater() is used since the row may hold the very Remove button whose click is still
// being handled.
void FieldTemplateEditorView::retire(QWidget *widget, QWidget *focusTo) {
    QWidget *focused = QApplication::focusWidget();
    if (focused != nullptr && (focused == widget || widget->isAncestorOf(focused)) && focusTo != nullptr)
        focusTo->setFocus(Qt::OtherFocusReason);
    widget->hide();
    widget->deleteLater();
}

void FieldTemplateEditorView::colourPattern(QLineEdit *edit) {
    const QString text = edit->text();
    // An empty pattern, as in a rule just added, is not marked as an error.
    const bool compiles = text.isEmpty() || mapping::regexCompiles(text.toStdString());
    // Starts from the parent's palette, not the box's own, so red set for an earlier text does not
    // stick once the pattern compiles.
    QPalette palette = edit->parentWidget()->palette();
    if (!compiles) palette.setColor(QPalette::Text, appRed(palette));
    edit->setPalette(palette);
    edit->setProperty("patternInvalid", !compiles);
}

// The pointer leads into sections_ and is invalid after refreshSections() replaces that vector, so
// look it up again instead of keeping it.
const FieldTemplateEditorView::Section *FieldTemplateEditorView::sectionOf(int column) const {
    const auto found =
        std::find_if(sections_.begin(), sections_.end(), [column](const Section &s) { return s.column == column; });
    return found != sections_.end() ? &*found : nullptr;
}

QLabel *FieldTemplateEditorView::sectionHeading(int column) const {
    const Section *section = sectionOf(column);
    return section != nullptr ? section->heading : nullptr;
}

QPushButton *FieldTemplateEditorView::addRuleButton(int column) const {
    const Section *section = sectionOf(column);
    return section != nullptr ? section->addRule : nullptr;
}

// Turns a position into the widget now at that place, or null when the column has no section or
// the rule has no row. Targets are kept as positions because rows can be deleted and remade.
QLineEdit *FieldTemplateEditorView::editOf(const InsertTarget &target) const {
    if (target.box == TargetBox::fieldTemplate) return templateEdit_;
    const Section *section = sectionOf(target.column);
    if (section == nullptr || target.rule < 0 || static_cast<std::size_t>(target.rule) >= section->rows.size())
        return nullptr;
    const RuleRow &row = section->rows[static_cast<std::size_t>(target.rule)];
    return target.box == TargetBox::pattern ? row.pattern : row.replacement;
}

QLineEdit *FieldTemplateEditorView::patternEdit(int column, int rule) const {
    return editOf({TargetBox::pattern, column, rule});
}

QLineEdit *FieldTemplateEditorView::replacementEdit(int column, int rule) const {
    return editOf({TargetBox::replacement, column, rule});
}

QPushButton *FieldTemplateEditorView::removeButton(int column, int rule) const {
    const Section *section = sectionOf(column);
    if (section == nullptr || rule < 0 || static_cast<std::size_t>(rule) >= section->rows.size()) return nullptr;
    return section->rows[static_cast<std::size_t>(rule)].remove;
}

// --- Focus tracking ---------------------------------------------------------------------------

void FieldTemplateEditorView::track(QLineEdit *edit) { edit->installEventFilter(this); }

bool FieldTemplateEditorView::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn) {
        // Losing focus changes nothing: the menu takes focus away, and the name still goes into
        // the box clicked before.
        if (watched == templateEdit_) {
            // A default InsertTarget means the template box.
            lastTarget_ = {};
        } else {
            for (const Section &section : sections_) {
                for (std::size_t i = 0; i < section.rows.size(); ++i) {
                    const RuleRow &row = section.rows[i];
                    if (watched == row.pattern) lastTarget_ = {TargetBox::pattern, section.column, static_cast<int>(i)};
                    if (watched == row.replacement)
                        lastTarget_ = {TargetBox::replacement, section.column, static_cast<int>(i)};
                }
            }
        }
    }
    // The filter only observes; the event still reaches the box through the usual handling.
    return QFrame::eventFilter(watched, event);
}

// --- Edits ------------------------------------------------------------------------------------

void FieldTemplateEditorView::templateTyped(const QString &text) {
    // Set before anything else, so a refresh from now on leaves the box alone until store() clears
    // it.
    pendingTemplate_ = text.toStdString();
    typingPause_.restart();
    // The sections follow the text as typed, not as stored.
    if (flowReadable() && !refreshing_) refreshSections();
}

void FieldTemplateEditorView::ruleTyped(int column, int rule, TargetBox box, const QString &text) {
    // One entry per box: each keystroke overwrites the last text, and only the newest is stored
    // after the pause.
    pendingRules_[{column, rule, box}] = text.toStdString();
    typingPause_.restart();
}

void FieldTemplateEditorView::applyPendingEdits() {
    typingPause_.stop();
    // Losing focus without having typed ends here, so merely moving between boxes does not touch
    // the profile.
    if (!pendingTemplate_ && pendingRules_.empty()) return;
    store();
}

// Retries every 50 ms until the flow is free. The timer is bound to this popup, so a waiting
// action is dropped if the popup is deleted first, and also if the bridge has gone. Actions may
// run later than requested and should read the current state when they run, not before.
void FieldTemplateEditorView::whenIdle(const std::function<void()> &action) {
    if (!bridge_) return;
    if (flowReadable() && !refreshing_) {
        action();
        return;
    }
    QTimer::singleShot(50, this, [this, action] { whenIdle(action); });
}

// Pending texts are read when the action runs, so anything typed while waiting is included.
// Without a selected profile the edits go into a blank one.
void FieldTemplateEditorView::store(const std::function<void(MappingProfile &)> &change) {
    whenIdle([this, change] {
        const auto &selected = bridge_->flow().selectedProfile();
        MappingProfile profile = selected ? *selected : MappingProfile::blank();
        const MappingProfile before = profile;
        if (pendingTemplate_) profile.fieldTemplates[field_] = *pendingTemplate_;
        // Pending texts go in before `change`, because their positions refer to the list as it was
        // when typed. With rules A, B, text typed into rule 1 and rule 0 then removed, the text
        // reaches B first and B moves to 0; the other way round there would be no rule 1 to
        // receive it.
        for (const auto &[key, text] : pendingRules_) {
            const auto &[column, rule, box] = key;
            std::vector<ColumnTransformRule> *rules = storedRules(profile, field_, column);
            if (rules != nullptr && rule >= 0 && static_cast<std::size_t>(rule) < rules->size())
                ruleText((*rules)[static_cast<std::size_t>(rule)], box) = text;
        }
        // Cleared before the hand-over, so a refresh that follows fills the boxes from the profile
        // instead of treating them as still being typed in.
        pendingTemplate_.reset();
        pendingRules_.clear();
        typingPause_.stop();
        if (change) change(profile);
        if (profile == before) {
            // Typed and typed back: nothing to remap, and no profile to create.
            refresh();
            return;
        }
        bridge_->setSelectedProfile(std::move(profile));
    });
}

void FieldTemplateEditorView::addRule(int column) {
    const mapping::QFXField field = field_;
    // operator[] creates the lists for the field and column if they are missing, then an empty
    // rule is added at the end.
    store([field, column](MappingProfile &profile) { profile.columnTransforms[field][column].push_back({}); });
}

void FieldTemplateEditorView::removeRule(int column, int rule) {
    const mapping::QFXField field = field_;
    store([field, column, rule](MappingProfile &profile) {
        std::vector<ColumnTransformRule> *rules = storedRules(profile, field, column);
        // An emptied list stays stored: the profile keeps saying this column has no rules.
        if (rules != nullptr && rule >= 0 && static_cast<std::size_t>(rule) < rules->size())
            rules->erase(rules->begin() + rule);
    });
}

// Appends at the end of the text, not at the cursor, and adds no space: "{Payee}" plus City
// becomes "{Payee}{City}".
void FieldTemplateEditorView::insertColumnName(const QString &name) {
    whenIdle([this, name] {
        // Copied, because moving focus or rebuilding rows during store() can change lastTarget_,
        // and the focus must return to the box that received the name.
        const InsertTarget target = lastTarget_;
        QLineEdit *edit = editOf(target);
        if (target.box == TargetBox::fieldTemplate) {
            const QString text = templateEdit_->text() + QLatin1Char('{') + name + QLatin1Char('}');
            templateEdit_->setText(text);
            // Set by hand, since setText() does not emit textEdited and store() would otherwise
            // find nothing pending.
            pendingTemplate_ = text.toStdString();
            store();
        } else {
            // shownRules() includes text not stored yet, so the name is added to what the user
            // sees in the box.
            const std::vector<ColumnTransformRule> rules = shownRules(target.column);
            if (target.rule < 0 || static_cast<std::size_t>(target.rule) >= rules.size()) return;
            const ColumnTransformRule &rule = rules[static_cast<std::size_t>(target.rule)];
            const std::string text =
                (target.box == TargetBox::pattern ? rule.pattern : rule.replacement) + name.toStdString();
            if (edit != nullptr) edit->setText(QString::fromStdString(text));
            pendingRules_[{target.column, target.rule, target.box}] = text;
            store();
        }
        // Back into the box, ready for more typing; the rows may have been rebuilt meanwhile.
        if (QLineEdit *box = editOf(target); box != nullptr && isVisible()) box->setFocus(Qt::OtherFocusReason);
    });
}

void FieldTemplateEditorView::doneClicked() {
    // done() is emitted while the popup is still open; close() then hides it, and hideEvent()
    // leads to storing and deletion.
    emit done();
    close();
}

// Closing by Done, by Escape or by a click outside all hide the popup, so this one place covers
// them.
void FieldTemplateEditorView::hideEvent(QHideEvent *event) {
    QFrame::hideEvent(event);
    closeDown();
}

// Closing in any way keeps what was typed; the popup goes once it is stored.
void FieldTemplateEditorView::closeDown() {
    if (isVisible()) return; // shown again meanwhile
    // Waits here instead of leaving it to store(): a store put off by whenIdle() would be lost
    // when deleteLater() takes the popup and its timers away.
    if (bridge_ && (!flowReadable() || refreshing_)) {
        QTimer::singleShot(50, this, &FieldTemplateEditorView::closeDown);
        return;
    }
    applyPendingEdits();
    deleteLater();
}

void FieldTemplateEditorView::changeEvent(QEvent *event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // Pattern boxes carry a palette of their own, copied when they were last coloured, so
        // after a theme change it has to be worked out again from the new one.
        for (const Section &section : sections_)
            for (const RuleRow &row : section.rows) colourPattern(row.pattern);
    }
}

} // namespace tv::ui
