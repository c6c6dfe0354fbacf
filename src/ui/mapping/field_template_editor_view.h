// The popup in which one field's template (a payee made of several columns, say) and the
// clean-up rules of every column that template uses are edited. It keeps no profile of its own:
// each edit is written into the window's working copy through the bridge, and the boxes are
// refilled from that copy whenever the flow changes.
//
// Typing is coalesced: a remap of a large file takes longer than the gap between two keys, so the
// text being typed waits for a short pause (or for the box to be left, or Return) before it goes
// to the working copy. Until then that box keeps what was typed, whatever the flow says.
//
// The column mapping pane opens it under its button and forgets it: the popup deletes itself when
// it closes, having stored every edit.
//
//     auto *editor = new FieldTemplateEditorView(bridge, QFXField::payee, advancedButton);
//     editor->popUp();
#pragma once

// Qt's headers come first here: moc fails to parse <concepts> when it meets it before them.
#include <QFrame>
#include <QPointer>
#include <QTimer>

#include "mapping/mapping_profile.h"
#include "ui/support/typing_pause.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace tv::ui {

class FlowBridge;

class FieldTemplateEditorView : public QFrame {
    Q_OBJECT

public:
    static constexpr int kWidth = 400;

    // One text box of the editor, by position: the template, or the pattern or replacement of
    // rule `rule` in the list of column `column`.
    struct InsertTarget {
        enum class Box { fieldTemplate, pattern, replacement };
        Box box = Box::fieldTemplate;
        int column = 0;
        int rule = 0;
        friend bool operator==(const InsertTarget &, const InsertTarget &) = default;
    };

    // `anchor` is the button the popup hangs under; the popup belongs to the anchor's window.
    FieldTemplateEditorView(FlowBridge &bridge, mapping::QFXField field, QWidget *anchor);
    ~FieldTemplateEditorView() override;

    // Places the popup under the anchor (kept on its screen) and shows it.
    void popUp();

    mapping::QFXField field() const { return field_; }
    // The box a chosen column name goes into: the one that received focus last, the template
    // until another box has had focus.
    InsertTarget lastTarget() const { return lastTarget_; }
    // Appends a column name to that box: "{name}" to the template, the plain name to a rule's
    // box (nothing when that rule is gone).
    void insertColumnName(const QString &name);
    // Stores what was typed and is still waiting for the pause.
    void applyPendingEdits();

    // The columns shown with rules, in order of first use in the template text as it stands.
    std::vector<int> ruleColumns() const;

    // Parts for tests, screenshots and the pane.
    QLabel *titleLabel() const { return title_; }
    QLineEdit *templateEdit() const { return templateEdit_; }
    QPushButton *insertColumnButton() const { return insertButton_; }
    QMenu *insertColumnMenu() const { return insertMenu_; }
    QPushButton *doneButton() const { return doneButton_; }
    // Nothing when column `column` has no section or no such rule.
    QLabel *sectionHeading(int column) const;
    QPushButton *addRuleButton(int column) const;
    QLineEdit *patternEdit(int column, int rule) const;
    QLineEdit *replacementEdit(int column, int rule) const;
    QPushButton *removeButton(int column, int rule) const;

signals:
    // "Done" was pressed; the popup closes itself.
    void done();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct RuleRow {
        QWidget *row = nullptr;
        QLineEdit *pattern = nullptr;
        QLineEdit *replacement = nullptr;
        QPushButton *remove = nullptr;
    };
    struct Section {
        int column = 0;
        QWidget *box = nullptr;
        QLabel *heading = nullptr;
        QVBoxLayout *rowsLayout = nullptr;
        std::vector<RuleRow> rows;
        QPushButton *addRule = nullptr;
    };
    // A rule's box whose text was typed but not yet stored: (column, rule, box).
    using PendingKey = std::tuple<int, int, InsertTarget::Box>;

    void refresh();
    void refreshMenu();
    void refreshSections();
    void fillRows(Section &section);
    void fixTabOrder();
    Section makeSection(int column);
    RuleRow makeRuleRow(QWidget *parent, int column, int rule);
    const Section *sectionOf(int column) const;
    QLineEdit *editOf(const InsertTarget &target) const;

    // The field's rules for one column as the editor shows them: the working copy's, with the
    // texts still being typed laid over them.
    std::vector<mapping::ColumnTransformRule> shownRules(int column) const;
    // The template the editor starts from when the working copy stores none for the field.
    std::string shownTemplate() const;

    void templateTyped(const QString &text);
    void ruleTyped(int column, int rule, InsertTarget::Box box, const QString &text);
    void addRule(int column);
    void removeRule(int column, int rule);
    void doneClicked();
    // Takes the working copy (or a blank profile), applies the pending texts and `change`, and
    // hands it back to the flow. While the flow is busy on another thread it tries again shortly.
    void store(const std::function<void(mapping::MappingProfile &)> &change = {});
    // Runs `action` now when the flow may be read and changed, otherwise a little later.
    void whenIdle(const std::function<void()> &action);
    bool flowReadable() const;
    void closeDown();
    // Takes a row or section out of the popup; keyboard focus inside it goes to `focusTo` rather
    // than to whatever box comes next, which would count as the box the user chose.
    void retire(QWidget *widget, QWidget *focusTo);
    void colourPattern(QLineEdit *edit);
    void track(QLineEdit *edit);

    QPointer<FlowBridge> bridge_;
    mapping::QFXField field_;
    QPointer<QWidget> anchor_;
    InsertTarget lastTarget_;

    QLabel *title_ = nullptr;
    QLineEdit *templateEdit_ = nullptr;
    QPushButton *insertButton_ = nullptr;
    QMenu *insertMenu_ = nullptr;
    QVBoxLayout *sectionsLayout_ = nullptr;
    std::vector<Section> sections_;
    QPushButton *doneButton_ = nullptr;

    TypingPause typingPause_{this, [this] { applyPendingEdits(); }};
    std::optional<std::string> pendingTemplate_;
    std::map<PendingKey, std::string> pendingRules_;
    bool refreshing_ = false;
};

} // namespace tv::ui
