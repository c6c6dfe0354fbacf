/*
 * Builds the QFX settings and carries changes both ways between them and the working copy of the
 * profile. refresh copies the profile into the controls; a picked item goes straight out through
 * the edit callback. Typed institution texts are first noted as pending, and a pause in typing or
 * leaving the field runs flush, which asks for an edit, during which the pane calls
 * applyPendingTexts. The rows sit in several forms with captions between them, so one label width
 * is kept for all forms and caption indents.
 */
#include "ui/mapping/qfx_output_box.h"

#include "flow/conversion_flow.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/look/app_colours.h"
#include "ui/support/qt_text.h"
#include "ui/support/wheel_guard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tv::ui {

using mapping::MappingProfile;
using mapping::QFXTarget;
using mapping::QFXText;

namespace {

constexpr int kSpacing = 8;
// Upper limits in pixels: the fields grow with the pane up to 280, the captions wrap at 560.
constexpr int kSettingWidth = 280;
constexpr int kCaptionWidth = 560;

// Gives the position of `value` in the list, which is also its item number, because the pickers
// are filled in the same order. A value that is not listed gives N, one past the last item.
template <class E, std::size_t N>
int itemOf(const std::array<E, N> &cases, E value) {
    return static_cast<int>(std::find(cases.begin(), cases.end(), value) - cases.begin());
}

} // namespace

QString QFXOutputBox::label(QFXText text) {
    switch (text) {
    case QFXText::windows1252: return tr("Windows-1252");
    case QFXText::utf8: return tr("UTF-8");
    case QFXText::latin: return tr("Latin letters (Windows-1252)");
    }
    return {};
}

QString QFXOutputBox::caption(QFXText text) {
    switch (text) {
    case QFXText::windows1252:
        return tr("English and Western European letters only: a row with other characters (Cyrillic, "
                  "\u201C\u017C\u201D, an emoji) stops the export.");
    case QFXText::utf8:
        return tr("Text in any language, as it is. For GnuCash, KMyMoney, HomeBank, Skrooge, ledger-autosync "
                  "and other readers through libofx or ofxparse.");
    case QFXText::latin:
        return tr("Windows-1252, with what it cannot hold spelled in Latin letters (\u201C\u041F\u044F\u0442\u0451"
                  "\u0440\u043E\u0447\u043A\u0430\u201D becomes \u201CPyat\u00EBrochka\u201D). For readers that take "
                  "Windows-1252 only, such as Quicken and Microsoft Money.");
    }
    return {};
}

QString QFXOutputBox::label(QFXTarget target) {
    switch (target) {
    case QFXTarget::generic: return tr("Generic");
    case QFXTarget::quicken: return tr("Quicken");
    case QFXTarget::money: return tr("Microsoft Money");
    case QFXTarget::libofx: return tr("GnuCash / KMyMoney / HomeBank (libofx)");
    }
    return {};
}

QString QFXOutputBox::caption(QFXTarget target) {
    switch (target) {
    case QFXTarget::generic: return tr("The file as it was always written: names and memos of any length.");
    case QFXTarget::quicken:
        return tr("Names over 32 characters are cut and the rest starts the memo; no empty elements. Quicken "
                  "expects the institution and the Intuit bank ID below.");
    case QFXTarget::money:
        return tr("Names over 32 characters are cut and the rest starts the memo; no empty elements.");
    case QFXTarget::libofx:
        return tr("Names longer than the 97 bytes libofx keeps are cut where a character ends and the rest "
                  "starts the memo; no empty elements.");
    }
    return {};
}

QFXOutputBox::QFXOutputBox(FlowBridge &bridge, Edit edit, QWidget *parent)
    : QWidget(parent), bridge_(bridge), edit_(std::move(edit)) {
    setObjectName(QStringLiteral("qfxOutputBox"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kSpacing);
    stack->addSpacing(kSpacing / 2); // apart from the account's fields above
    auto *title = new QLabel(tr("QFX file"), this);
    title->setFont(subheadlineFont(font()));
    stack->addWidget(title);

    // newForm, picker and captionLabel each append to the same stack, so the order of the calls is
    // the order on screen. A form has to exist before the first picker, which takes its parent
    // from form_.
    newForm();
    const auto picker = [&](const QString &name) {
        auto *combo = new QComboBox(form_->parentWidget());
        combo->setMaximumWidth(kSettingWidth);
        WheelGuard::guard(combo);
        // A combo box's accessible name is its current item on Linux; the form's label is its buddy.
        combo->setAccessibleName(name);
        addRow(name, combo);
        return combo;
    };
    text_ = picker(tr("File's text"));
    text_->setObjectName(QStringLiteral("qfxTextPicker"));
    for (const QFXText text : mapping::allQFXTexts) {
        text_->addItem(label(text));
        // The tooltip explains an item while the list is open; the caption below explains only the
        // one in use.
        text_->setItemData(text_->count() - 1, caption(text), Qt::ToolTipRole);
    }
    textCaption_ = captionLabel();
    newForm();
    target_ = picker(tr("Target program"));
    target_->setObjectName(QStringLiteral("qfxTargetPicker"));
    for (const QFXTarget target : mapping::allQFXTargets) {
        target_->addItem(label(target));
        target_->setItemData(target_->count() - 1, caption(target), Qt::ToolTipRole);
    }
    targetCaption_ = captionLabel();
    newForm();

    // activated comes from the user's choice and not from setCurrentIndex, so refresh can set the
    // item without causing an edit.
    connect(text_, qOverload<int>(&QComboBox::activated), this, [this](int item) {
        if (item < 0 || static_cast<std::size_t>(item) >= mapping::allQFXTexts.size()) return;
        const QFXText text = mapping::allQFXTexts[static_cast<std::size_t>(item)];
        // The value is captured by copy, so the change stays valid whenever the edit callback runs
        // it.
        edit_([text](MappingProfile &p) { p.qfxText = text; });
    });
    connect(target_, qOverload<int>(&QComboBox::activated), this, [this](int item) {
        if (item < 0 || static_cast<std::size_t>(item) >= mapping::allQFXTargets.size()) return;
        const QFXTarget target = mapping::allQFXTargets[static_cast<std::size_t>(item)];
        edit_([target](MappingProfile &p) { p.qfxTarget = target; });
    });

    // The placeholders tell what an empty field means for the file. They are never stored: an
    // empty field puts an empty string into the profile.
    fiOrg_ = addTextRow(tr("Institution (FI ORG)"), tr("Not written when empty"), Field::fiOrg);
    fiId_ = addTextRow(tr("Institution ID (FID)"), tr("Not written when empty"), Field::fiId);
    intuBid_ = addTextRow(tr("Intuit bank ID (INTU.BID)"), tr("3000 when empty"), Field::intuBid);
    auto *fiCaption = captionLabel();
    fiCaption->setText(tr("The bank's own values, as Quicken lists them; ledger-autosync needs FI ORG and FID."));

    // Has to follow the last row, since it measures all labels collected so far. It also gives the
    // captions their first indent.
    int widest = 0;
    for (const QLabel *label : std::as_const(labels_)) widest = std::max(widest, label->sizeHint().width());
    setLabelWidth(widest);
}

// Later rows go into the form made here. The earlier ones stay in forms_, so that alignLabelsWith
// can give all of them the same row spacing.
void QFXOutputBox::newForm() {
    auto *settings = new QWidget(this);
    form_ = new QFormLayout(settings);
    form_->setContentsMargins(0, 0, 0, 0);
    form_->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    forms_.append(form_);
    layout()->addWidget(settings);
}

void QFXOutputBox::addRow(const QString &label, QWidget *field) {
    form_->addRow(label, field);
    // The form makes the label itself from the text, so it is fetched back here for setLabelWidth
    // to reach.
    if (auto *made = qobject_cast<QLabel *>(form_->labelForField(field))) labels_.append(made);
}

void QFXOutputBox::alignLabelsWith(QFormLayout *form) {
    QList<QWidget *> others;
    // Starts from the box's own width, so aligning never narrows it. With 150 here and 180 in the
    // other form both become 180; with 200 here the other form is widened to 200.
    int widest = labelWidth_;
    for (int row = 0; row < form->rowCount(); ++row) {
        if (QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole); item && item->widget()) {
            others.append(item->widget());
            widest = std::max(widest, item->widget()->sizeHint().width());
        }
    }
    for (QWidget *label : std::as_const(others)) label->setMinimumWidth(widest);
    setLabelWidth(widest);
    for (QFormLayout *own : std::as_const(forms_)) own->setVerticalSpacing(form->verticalSpacing());
}

void QFXOutputBox::setLabelWidth(int width) {
    labelWidth_ = width;
    for (QLabel *label : std::as_const(labels_)) label->setMinimumWidth(width);
    int spacing = forms_.front()->horizontalSpacing();
    // A negative spacing means the form has no single value to give, so the style is asked. With
    // labels of 150 and a spacing of 6 a caption is indented by 156, level with the fields.
    if (spacing < 0) spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    for (const Caption &caption : std::as_const(captions_)) {
        caption.indent->changeSize(width + spacing, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        // A layout does not notice that a spacer's size was changed; without this the caption
        // would keep its old indent.
        caption.label->parentWidget()->layout()->invalidate();
    }
}

QLineEdit *QFXOutputBox::addTextRow(const QString &label, const QString &placeholder, Field which) {
    auto *field = new QLineEdit(form_->parentWidget());
    field->setAccessibleName(label);
    field->setPlaceholderText(placeholder);
    field->setMaximumWidth(kSettingWidth);
    addRow(label, field);
    // textEdited is not sent by setText, so a refresh never marks a field as pending.
    // editingFinished, on Return or on leaving the field, flushes without waiting for the pause.
    connect(field, &QLineEdit::textEdited, this, [this, which] { typed(which); });
    connect(field, &QLineEdit::editingFinished, this, &QFXOutputBox::flush);
    return field;
}

QLabel *QFXOutputBox::captionLabel() {
    // Under the field it explains, in the fields' column, outside the form: a form row gives a
    // wrapping text the height of a far narrower column than it has. The row's own layout keeps
    // the width a line reads well at, which its height is then asked for.
    auto *line = new QWidget(this);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Zero wide until setLabelWidth sizes it. The row's layout owns the spacer; captions_ merely
    // points to it.
    auto *indent = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout->addSpacerItem(indent);
    auto *caption = new QLabel(line);
    caption->setWordWrap(true);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(captionFont(font()));
    caption->setMaximumWidth(kCaptionWidth);
    setTextColour(caption, secondaryText(palette()));
    layout->addWidget(caption, 1);
    layout->addStretch(0);
    this->layout()->addWidget(line);
    captions_.append({indent, caption});
    return caption;
}

void QFXOutputBox::refresh() {
    static const MappingProfile defaults;
    const auto &selected = bridge_.flow().selectedProfile();
    const MappingProfile &shown = selected ? *selected : defaults;
    text_->setCurrentIndex(itemOf(mapping::allQFXTexts, shown.qfxText));
    textCaption_->setText(caption(shown.qfxText));
    target_->setCurrentIndex(itemOf(mapping::allQFXTargets, shown.qfxTarget));
    targetCaption_->setText(caption(shown.qfxTarget));
    const auto show = [this](QLineEdit *field, Field which, const std::string &value) {
        // Overwriting a pending field would lose what the user typed but the profile does not hold
        // yet.
        if (pending_.count(which) != 0) return;
        const QString text = toQString(value);
        // setText moves the cursor to the end and drops the undo history, so an unchanged text is
        // left alone.
        if (field->text() != text) field->setText(text);
    };
    show(fiOrg_, Field::fiOrg, shown.accountSettings.fiOrg);
    show(fiId_, Field::fiId, shown.accountSettings.fiId);
    show(intuBid_, Field::intuBid, shown.accountSettings.intuBid);
}

// Each keystroke starts the pause again, so a run of typing ends in one edit. The set holds a
// field once, however often it is typed in.
void QFXOutputBox::typed(Field which) {
    pending_.insert(which);
    typingPause_.restart();
}

void QFXOutputBox::flush() {
    if (pending_.empty()) return;
    if (bridge_.isBusy()) {
        // A remap is running on another thread: try again after it.
        typingPause_.restart();
        return;
    }
    // The pane's edit takes the pending texts along (applyPendingTexts).
    edit_({});
}

// Writes just the fields that were typed in; if only the FID is pending, the other two keep the
// profile's values. The pause is stopped first because its flush would have nothing left to do,
// and the set is cleared last, which lets refresh fill these fields again.
void QFXOutputBox::applyPendingTexts(MappingProfile &profile) {
    typingPause_.stop();
    for (const Field which : pending_) {
        switch (which) {
        case Field::fiOrg: profile.accountSettings.fiOrg = toStdString(fiOrg_->text()); break;
        case Field::fiId: profile.accountSettings.fiId = toStdString(fiId_->text()); break;
        case Field::intuBid: profile.accountSettings.intuBid = toStdString(intuBid_->text()); break;
        }
    }
    pending_.clear();
}

// Call this before refresh when the profile changes: a field still pending would be skipped there
// and keep the old profile's text. Stopping the pause and clearing the set also keep that text
// from being written into the new profile.
void QFXOutputBox::forgetPendingTexts() {
    pending_.clear();
    typingPause_.stop();
}

} // namespace tv::ui
