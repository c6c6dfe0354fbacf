#include "ui/mapping/qfx_output_box.h"

#include "flow/conversion_flow.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/look/app_colours.h"
#include "ui/support/qt_text.h"
#include "ui/support/wheel_guard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace tv::ui {

using mapping::MappingProfile;
using mapping::QFXTarget;
using mapping::QFXText;

namespace {

constexpr int kSpacing = 8;
constexpr int kSettingWidth = 280;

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
    auto *title = new QLabel(tr("QFX file"), this);
    title->setFont(subheadlineFont(font()));
    stack->addWidget(title);

    auto *settings = new QWidget(this);
    form_ = new QFormLayout(settings);
    form_->setContentsMargins(0, 0, 0, 0);
    form_->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    stack->addWidget(settings);

    const auto picker = [&](const QString &name) {
        auto *combo = new QComboBox(settings);
        combo->setMaximumWidth(kSettingWidth);
        WheelGuard::guard(combo);
        // A combo box's accessible name is its current item on Linux; the form's label is its buddy.
        combo->setAccessibleName(name);
        form_->addRow(name, combo);
        return combo;
    };
    text_ = picker(tr("File's text"));
    text_->setObjectName(QStringLiteral("qfxTextPicker"));
    for (const QFXText text : mapping::allQFXTexts) {
        text_->addItem(label(text));
        text_->setItemData(text_->count() - 1, caption(text), Qt::ToolTipRole);
    }
    textCaption_ = captionLabel();
    target_ = picker(tr("Target program"));
    target_->setObjectName(QStringLiteral("qfxTargetPicker"));
    for (const QFXTarget target : mapping::allQFXTargets) {
        target_->addItem(label(target));
        target_->setItemData(target_->count() - 1, caption(target), Qt::ToolTipRole);
    }
    targetCaption_ = captionLabel();

    connect(text_, qOverload<int>(&QComboBox::activated), this, [this](int item) {
        if (item < 0 || static_cast<std::size_t>(item) >= mapping::allQFXTexts.size()) return;
        const QFXText text = mapping::allQFXTexts[static_cast<std::size_t>(item)];
        edit_([text](MappingProfile &p) { p.qfxText = text; });
    });
    connect(target_, qOverload<int>(&QComboBox::activated), this, [this](int item) {
        if (item < 0 || static_cast<std::size_t>(item) >= mapping::allQFXTargets.size()) return;
        const QFXTarget target = mapping::allQFXTargets[static_cast<std::size_t>(item)];
        edit_([target](MappingProfile &p) { p.qfxTarget = target; });
    });

    fiOrg_ = addTextRow(tr("Institution (FI ORG)"), tr("Not written when empty"), Field::fiOrg);
    fiId_ = addTextRow(tr("Institution ID (FID)"), tr("Not written when empty"), Field::fiId);
    intuBid_ = addTextRow(tr("Intuit bank ID (INTU.BID)"), tr("3000 when empty"), Field::intuBid);
    auto *fiCaption = captionLabel();
    fiCaption->setText(tr("The bank's own values, as Quicken lists them; ledger-autosync needs FI ORG and FID."));
}

QLineEdit *QFXOutputBox::addTextRow(const QString &label, const QString &placeholder, Field which) {
    auto *field = new QLineEdit(form_->parentWidget());
    field->setAccessibleName(label);
    field->setPlaceholderText(placeholder);
    field->setMaximumWidth(kSettingWidth);
    form_->addRow(label, field);
    connect(field, &QLineEdit::textEdited, this, [this, which] { typed(which); });
    connect(field, &QLineEdit::editingFinished, this, &QFXOutputBox::flush);
    return field;
}

QLabel *QFXOutputBox::captionLabel() {
    auto *caption = new QLabel(form_->parentWidget());
    caption->setWordWrap(true);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(captionFont(font()));
    caption->setMaximumWidth(2 * kSettingWidth);
    setTextColour(caption, secondaryText(palette()));
    // Under the field it explains, in the fields' column.
    form_->addRow(QString(), caption);
    return caption;
}

void QFXOutputBox::refresh() {
    const auto &selected = bridge_.flow().selectedProfile();
    const MappingProfile shown = selected ? *selected : MappingProfile{};
    text_->setCurrentIndex(itemOf(mapping::allQFXTexts, shown.qfxText));
    textCaption_->setText(caption(shown.qfxText));
    target_->setCurrentIndex(itemOf(mapping::allQFXTargets, shown.qfxTarget));
    targetCaption_->setText(caption(shown.qfxTarget));
    const auto show = [this](QLineEdit *field, Field which, const std::string &value) {
        if (pending_.count(which) != 0) return;
        const QString text = toQString(value);
        if (field->text() != text) field->setText(text);
    };
    show(fiOrg_, Field::fiOrg, shown.accountSettings.fiOrg);
    show(fiId_, Field::fiId, shown.accountSettings.fiId);
    show(intuBid_, Field::intuBid, shown.accountSettings.intuBid);
}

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

void QFXOutputBox::forgetPendingTexts() {
    pending_.clear();
    typingPause_.stop();
}

} // namespace tv::ui
