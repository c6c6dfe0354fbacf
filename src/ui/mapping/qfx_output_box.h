// The Mapping pane's settings of the QFX file itself, under the account settings: how the file
// holds its text (Windows-1252, UTF-8, or Windows-1252 with other letters spelled in Latin ones),
// the program it is written for (each with its own rules about long names and empty elements),
// and the institution written into the sign-on (FI ORG and FID, and the INTU.BID Quicken reads).
// A caption under each picker says what the choice means for the file.
//
// Like the pane it keeps no profile of its own: every change goes through the pane's edit of the
// working copy. The institution's texts wait for a pause in typing, as the pane's account texts
// do; the pane hands what is still waiting to every edit it makes (applyPendingTexts).
#pragma once

// Qt's headers come first here: moc 6.4 fails to parse the standard <concepts> header when the
// project's headers bring it in before any Qt header.
#include <QWidget>

#include "mapping/mapping_profile.h"
#include "ui/support/typing_pause.h"

#include <functional>
#include <set>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSpacerItem;

namespace tv::ui {

class FlowBridge;

class QFXOutputBox : public QWidget {
    Q_OBJECT

public:
    using Edit = std::function<void(const std::function<void(mapping::MappingProfile &)> &change)>;

    QFXOutputBox(FlowBridge &bridge, Edit edit, QWidget *parent = nullptr);

    // Shows the working copy's settings (the defaults without a profile); a field still waiting
    // for the typing pause keeps what was typed.
    void refresh();

    // The institution's texts typed and not yet in the working copy.
    bool hasPendingTexts() const { return !pending_.empty(); }
    // Puts them into `profile` (the pane calls it inside every edit).
    void applyPendingTexts(mapping::MappingProfile &profile);
    // Another profile is in use: what was typed belonged to the one before.
    void forgetPendingTexts();

    // Parts for tests and screenshots. The pickers list the cases in the order of
    // mapping::allQFXTexts and mapping::allQFXTargets.
    QComboBox *textPicker() const { return text_; }
    QComboBox *targetPicker() const { return target_; }
    QLabel *textCaption() const { return textCaption_; }
    QLabel *targetCaption() const { return targetCaption_; }
    QLineEdit *fiOrgField() const { return fiOrg_; }
    QLineEdit *fiIdField() const { return fiId_; }
    QLineEdit *intuBidField() const { return intuBid_; }

    // The width of the labels' column: the widest label's, or what another form beside it needs
    // so that both line up.
    int labelWidth() const { return labelWidth_; }
    void setLabelWidth(int width);
    // Gives `form`'s labels and the box's one width, so that the fields of both line up, and the
    // box's rows `form`'s spacing.
    void alignLabelsWith(QFormLayout *form);

    // The words each case is listed by and what it means for the file.
    static QString label(mapping::QFXText text);
    static QString caption(mapping::QFXText text);
    static QString label(mapping::QFXTarget target);
    static QString caption(mapping::QFXTarget target);

private:
    enum class Field { fiOrg, fiId, intuBid };

    // The rows go into forms one after another, a caption between them.
    void newForm();
    void addRow(const QString &label, QWidget *field);
    QLineEdit *addTextRow(const QString &label, const QString &placeholder, Field which);
    QLabel *captionLabel();
    void typed(Field which);
    void flush();

    FlowBridge &bridge_;
    Edit edit_;
    QFormLayout *form_ = nullptr; // the one rows go into
    QList<QFormLayout *> forms_;
    QList<QLabel *> labels_;
    struct Caption {
        QSpacerItem *indent = nullptr; // the labels' column
        QLabel *label = nullptr;
    };
    QList<Caption> captions_;
    int labelWidth_ = 0;
    QComboBox *text_ = nullptr;
    QLabel *textCaption_ = nullptr;
    QComboBox *target_ = nullptr;
    QLabel *targetCaption_ = nullptr;
    QLineEdit *fiOrg_ = nullptr;
    QLineEdit *fiId_ = nullptr;
    QLineEdit *intuBid_ = nullptr;
    std::set<Field> pending_;
    TypingPause typingPause_{this, [this] { flush(); }};
};

} // namespace tv::ui
