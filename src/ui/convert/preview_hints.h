// The hints under the mapped preview, each with a button that applies its fix where there is one:
// amounts that could not be read ("Use decimal comma", or the words of the suggested format),
// dates that may be day first ("Read dates day first"), a text that looks written in another
// encoding ("Read as KOI8-R"), and those without a fix (patterns that gave up, balances that do
// not add up, how the text was read, a quote never closed). The texts are the window's own, made
// from each hint's code and the flow's facts behind it, so they can be translated; a code the
// window does not know yet is shown with the flow's English text.
//
// A fix is an edit of the working profile like any other on the Mapping tab: it makes an unsaved
// change and can be undone.
#pragma once

// Qt's headers first: moc 6.4 fails to parse the standard <concepts> header when the project's
// headers bring it in before any Qt header.
#include <QString>
#include <QWidget>

#include "mapping/mapping_profile.h"

#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace tv::flow {
class ConversionFlowViewModel;
}

namespace tv::ui {

struct PreviewHint {
    std::string code;
    QString text;
    // The button's words and its edit of the working profile; no button when empty.
    QString fixTitle;
    std::function<void(mapping::MappingProfile &)> fix;
};

// The hints the flow has now, in its order, after the amounts' one.
std::vector<PreviewHint> previewHints(const flow::ConversionFlowViewModel &flow);

class PreviewHintsView : public QWidget {
    Q_OBJECT

public:
    explicit PreviewHintsView(QWidget *parent = nullptr);

    // Shows the flow's hints; hidden when there are none.
    void show(const flow::ConversionFlowViewModel &flow);
    // Where a fix goes: the window's edit of the working profile. Unset, no button is shown.
    std::function<void(const std::function<void(mapping::MappingProfile &)> &fix)> applyFix;
    // Hints of the window's own, shown after the flow's (a proposal's unsure choices).
    std::function<std::vector<PreviewHint>()> moreHints;

    // Parts for tests and screenshots.
    QStringList texts() const;
    QList<QWidget *> fixButtons() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    QVBoxLayout *rows_;
    std::vector<PreviewHint> shown_;
    QList<QWidget *> buttons_; // of the rows shown now
};

} // namespace tv::ui
