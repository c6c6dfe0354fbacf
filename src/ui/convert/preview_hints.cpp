/*
 * Turns the flow's hints into translatable lines and shows them as rows, some with a button that
 * edits the profile. previewHints builds the list: the amounts' hint first, then the flow's hints
 * in order, reworded where the facts for it are present. PreviewHintsView::show appends the hints
 * of moreHints and then either keeps the rows on screen or builds them anew from shown_. A click
 * finds its fix in shown_ by the row's index and passes it to applyFix. Set applyFix before the
 * first call of show, since buttons are only made while a row is built.
 */
#include "ui/convert/preview_hints.h"

#include "flow/conversion_flow.h"
#include "mapping/amount_options.h"
#include "ui/look/app_colours.h"
#include "ui/support/core_texts.h"
#include "ui/support/qt_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tv::ui {

namespace {

// Plain digits without group separators, whatever the locale: 1234 stays "1234".
QString number(std::size_t n) { return QString::number(qulonglong(n)); }

// One line for each of the first three patterns, then a single line counting the rest.
std::vector<PreviewHint> patternHints(const mapping::RegexGiveUps &giveUps) {
    constexpr std::size_t kNamed = 3;
    std::vector<PreviewHint> out;
    for (const auto &[pattern, cells] : giveUps) {
        // Tested before a fourth pattern is added, so exactly three patterns get no closing line.
        // With five, the closing line counts 5 - 3 = 2 more.
        if (out.size() == kNamed) {
            const std::size_t more = giveUps.size() - kNamed;
            out.push_back({"patternTooSlow",
                           more == 1 ? PreviewHintsView::tr("\u2026 and 1 more pattern that took too long on some cells.")
                                     : PreviewHintsView::tr("\u2026 and %1 more patterns that took too long on some cells.").arg(more),
                           {}, {}});
            break;
        }
        const QString text = cells == 1
                                 ? PreviewHintsView::tr("The pattern \u201C%1\u201D took too long on 1 cell, which was left as it was.")
                                 : PreviewHintsView::tr("The pattern \u201C%1\u201D took too long on %2 cells, which were left as they were.");
        // Both values go in with one arg call. Chained calls would search the inserted pattern
        // too, and a "%2" inside it would be replaced by the number.
        out.push_back({"patternTooSlow",
                       cells == 1 ? text.arg(toQString(pattern)) : text.arg(toQString(pattern), number(cells)), {}, {}});
    }
    return out;
}

// The amounts' hint: what the suggested format changes, and a button taking it.
void addAmountHint(const flow::ConversionFlowViewModel &flow, std::vector<PreviewHint> &out) {
    const auto suggested = flow.suggestedAmountFormat();
    const auto &selected = flow.selectedProfile();
    // Without a suggestion or a selected profile there is nothing to compare. A suggestion that
    // changes nothing nameable gives no hint either, as the button would have no words.
    if (!suggested || !selected) return;
    const QStringList changes = amountFormatChangeNames(selected->amountFormat, *suggested);
    if (changes.isEmpty()) return;
    // Copied because the fix runs at a later click, when the local suggestion is gone. It replaces
    // the whole amount format, not only the parts named in the text.
    const mapping::AmountFormat take = *suggested;
    out.push_back({"amountsUnreadable",
                   PreviewHintsView::tr("Some amounts could not be read. Suggested for this file: %1.").arg(changes.join(QStringLiteral(", "))),
                   PreviewHintsView::tr("Use %1").arg(changes.join(QStringLiteral(", "))),
                   [take](mapping::MappingProfile &p) { p.amountFormat = take; }});
}

// The fix of a date hint: day first, unless the profile reads them so already.
void offerDayFirst(const flow::ConversionFlowViewModel &flow, PreviewHint &hint) {
    const auto &selected = flow.selectedProfile();
    // An order of day first alone is not enough to skip the fix: with a pattern set as well, the
    // button is still offered. It is also offered when no profile is selected.
    if (selected && selected->dateFormat.pattern.empty() && selected->dateFormat.order == mapping::DateOrder::dayFirst)
        return;
    hint.fixTitle = PreviewHintsView::tr("Read dates day first");
    hint.fix = [](mapping::MappingProfile &p) {
        // The whole date format goes back to its defaults before the order is set, so that an
        // earlier pattern does not stay beside the new order.
        p.dateFormat = {};
        p.dateFormat.order = mapping::DateOrder::dayFirst;
    };
}

// The hidden data rows as the preview numbers them: the first few, then how many more.
std::pair<QString, std::size_t> hiddenRowList(const flow::ConversionFlowViewModel &flow, const import::SheetGrid &grid) {
    constexpr std::size_t kNamed = 5;
    // Data rows start right after the header row, or at index 0 when there is none.
    const std::size_t firstDataRow = flow.hasHeaderRow() ? flow.headerRowIndex() + 1 : 0;
    const auto &hidden = grid.readingNotes().hiddenRows;
    // Needs hiddenRows in ascending order. Hidden rows before the data, the header row among them,
    // are passed over.
    const auto first = std::lower_bound(hidden.begin(), hidden.end(), firstDataRow);
    const auto count = static_cast<std::size_t>(hidden.end() - first);
    QString list;
    for (std::size_t i = 0; i < std::min(count, kNamed); ++i) {
        // " and " goes only before the very last row. Two rows read "1 and 4"; with seven, the
        // five named are joined by commas and " and 2 more" follows.
        if (i > 0) list += i + 1 == count ? PreviewHintsView::tr(" and ") : QStringLiteral(", ");
        // Turns a sheet index into a number counted from 1 at the first data row. With the header
        // at index 2, data starts at 3, so a hidden row at index 6 is shown as 6 - 3 + 1 = 4.
        list += number(first[std::ptrdiff_t(i)] - firstDataRow + 1);
    }
    if (count > kNamed) list += PreviewHintsView::tr(" and %1 more").arg(number(count - kNamed));
    // The count covers all hidden data rows, not just the named ones; the caller picks singular or
    // plural by it, and 0 means no list.
    return {list, count};
}

} // namespace

std::vector<PreviewHint> previewHints(const flow::ConversionFlowViewModel &flow) {
    std::vector<PreviewHint> out;
    // Made from the suggested format rather than from an entry in the flow's hints, which is why
    // it stands outside the loop.
    addAmountHint(flow, out);
    const import::SheetGrid *grid = flow.currentGrid();
    bool patternsTold = false;
    for (const auto &hint : flow.hints()) {
        // Starts with the flow's own message. A branch below replaces it only when the facts it
        // needs are there, so an unknown code or a missing row number still leaves a readable
        // line.
        PreviewHint shown{hint.code, toQString(hint.message), {}, {}};
        if (hint.code == "patternTooSlow") {
            // One flow hint per line; the window makes its lines from the same facts at once.
            if (!patternsTold) {
                for (PreviewHint &line : patternHints(flow.patternGiveUps())) out.push_back(std::move(line));
                patternsTold = true;
            }
            // The flow's own message for this code is not shown: the first such hint writes the
            // lines for all patterns, and later ones add nothing.
            continue;
        }
        // Both rows are needed, as the text names one example of each kind. The day first row
        // fills %1 and the hint's own row fills %2.
        if (hint.code == "datesDisagree" && hint.row && hint.dayFirstRow) {
            shown.text = PreviewHintsView::tr("Some dates can only be day first (row %1) and some only month first (row %2); dates "
                            "that could be either are read month first. Set the date format on the Mapping tab's "
                            "profile if that is wrong.")
                             .arg(number(*hint.dayFirstRow), number(*hint.row));
            offerDayFirst(flow, shown);
        } else if (hint.code == "datesWithoutYear" && !hint.years.empty()) {
            QStringList years;
            for (const int year : hint.years) years << QString::number(year);
            // The last year is taken off to be joined with "and": 2023, 2024 and 2025 read "2023,
            // 2024 and 2025". takeLast needs a list that is not empty, which the condition above
            // ensures.
            const QString last = years.takeLast();
            const QString list = years.isEmpty() ? last
                                                 : PreviewHintsView::tr("%1 and %2").arg(years.join(QStringLiteral(", ")), last);
            shown.text = hint.years.size() == 1
                             ? PreviewHintsView::tr("The dates have no year: they were read in %1, the latest year that "
                                                    "does not put them after today.")
                                   .arg(list)
                             : PreviewHintsView::tr("The dates have no year: they were read in %1, the latest years that "
                                                    "do not put them after today.")
                                   .arg(list);
        } else if (hint.code == "datesAmbiguous" && hint.row) {
            shown.text = PreviewHintsView::tr("Every date can be read day first or month first (row %1 is the first); they were read "
                            "month first. If they are day first, set the profile's date order to day first.")
                             .arg(number(*hint.row));
            offerDayFirst(flow, shown);
        } else if (hint.code == "balanceDisagrees" && hint.row) {
            // The number of rows comes from the balance check, while the row named in the text
            // comes from the hint.
            const auto balances = flow.balanceCheck();
            const std::size_t rows = balances ? balances->rowsNotAddingUp : 0;
            shown.text = rows == 1 ? PreviewHintsView::tr("1 row does not add up to its balance: row %1.").arg(number(*hint.row))
                                   : PreviewHintsView::tr("%1 rows do not add up to their balance; the first is row %2.")
                                         .arg(number(rows), number(*hint.row));
        } else if (hint.code == "encodingLooksWrong" && grid != nullptr && !grid->readingNotes().likelyEncoding.empty()) {
            const QString encoding = toQString(grid->readingNotes().likelyEncoding);
            // A single arg call fills both places marked %1.
            shown.text = PreviewHintsView::tr("The file was read as Windows-1252, but its text looks like %1. If letters look wrong, "
                            "set the profile's encoding to %1.")
                             .arg(encoding);
            shown.fixTitle = PreviewHintsView::tr("Read as %1").arg(encoding);
            // The name is captured by value instead of going through grid, since the fix runs
            // later, at a click.
            shown.fix = [name = grid->readingNotes().likelyEncoding](mapping::MappingProfile &p) { p.encoding = name; };
        } else if (hint.code == "bytesNotUtf8" && grid != nullptr && grid->readingNotes().strayBytes) {
            const auto &stray = *grid->readingNotes().strayBytes;
            QLocale locale; // grouped as the user writes numbers, "1,234" without a locale
            // The option is a negative one: clearing OmitGroupSeparator turns grouping on, and the
            // locale's other number options stay as they are.
            locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
            // Offsets count from 0 and the text counts from 1, so offset 1233 is shown as byte
            // 1,234 where the comma groups digits. The line number is used as it comes.
            const QString byte = locale.toString(qulonglong(stray.firstOffset + 1));
            const QString line = locale.toString(qulonglong(stray.firstLine));
            shown.text = stray.count == 1
                             ? PreviewHintsView::tr("The file is UTF-8 except for one byte (byte %1, on line %2), which was read as "
                                  "Windows-1252. If the letter there looks wrong, correct it in the file.")
                                   .arg(byte, line)
                             : PreviewHintsView::tr("The file is UTF-8 except for %1 bytes (the first is byte %2, on line %3), which "
                                  "were read as Windows-1252. If letters there look wrong, correct them in the file.")
                                   .arg(locale.toString(qulonglong(stray.count)), byte, line);
        } else if (hint.code == "unmarkedUtf16" && grid != nullptr && !grid->readingNotes().unmarkedUtf16.empty()) {
            shown.text = PreviewHintsView::tr("The file has no byte-order mark, but every other byte is zero: it was read as %1.")
                             .arg(toQString(grid->readingNotes().unmarkedUtf16));
        } else if (hint.code == "hiddenRows" && grid != nullptr) {
            // When the hidden rows all lie before the data, the count is 0 and the flow's message
            // stays.
            if (const auto [rows, count] = hiddenRowList(flow, *grid); count > 0)
                shown.text = (count == 1
                                  ? PreviewHintsView::tr("The workbook hides row %1, which is mapped like the others. If it "
                                                         "is not a transaction (a pending row, perhaps), exclude it or "
                                                         "leave it out with a rule.")
                                  : PreviewHintsView::tr("The workbook hides rows %1, which are mapped like the others. If "
                                                         "they are not transactions (pending rows, perhaps), exclude "
                                                         "them or leave them out with a rule."))
                                 .arg(rows);
        } else if (hint.code == "unclosedQuote") {
            // A hint without a row number is taken to mean the header row.
            shown.text = hint.row ? PreviewHintsView::tr("A quote opened in row %1 is never closed, so the rest of the file was read "
                                       "into that row.")
                                        .arg(number(*hint.row))
                                  : PreviewHintsView::tr("A quote in the header row is never closed, so the rest of the file was read "
                                       "into that row.");
        }
        out.push_back(std::move(shown));
    }
    return out;
}

PreviewHintsView::PreviewHintsView(QWidget *parent) : QWidget(parent), rows_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("previewHints"));
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(4);
    hide();
}

// This name hides QWidget's own show() inside the class, so visibility is changed with setVisible.
void PreviewHintsView::show(const flow::ConversionFlowViewModel &flow) {
    std::vector<PreviewHint> hints = previewHints(flow);
    if (moreHints)
        for (PreviewHint &hint : moreHints()) hints.push_back(std::move(hint));
    // Compares only what the user can see. The fixes are std::function objects, which cannot be
    // compared with each other.
    const auto same = [&] {
        if (hints.size() != shown_.size()) return false;
        for (std::size_t i = 0; i < hints.size(); ++i)
            if (hints[i].text != shown_[i].text || hints[i].fixTitle != shown_[i].fixTitle) return false;
        return true;
    };
    // Keeping the rows spares the user a lost focus or text selection on each refresh. No button
    // is added or removed here, even if applyFix was set or cleared in the meantime.
    if (same() && rows_->count() == int(hints.size())) {
        shown_ = std::move(hints); // the fixes hold the flow's facts of now
        setVisible(!shown_.empty());
        return;
    }
    shown_ = std::move(hints);
    // Cleared before the rows go, so the list holds no pointers to buttons that are about to be
    // deleted.
    buttons_.clear();
    while (QLayoutItem *item = rows_->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            // Deletion waits for the event loop; until then the old row would still be drawn along
            // with the new ones.
            row->hide();
            row->deleteLater(); // a fix's own click may still be running in it
        }
        // takeAt hands the item to the caller, and deleting a layout item does not delete its
        // widget, so the two are disposed of separately.
        delete item;
    }
    const QFont caption = captionFont(font());
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const PreviewHint &hint = shown_[i];
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto *text = new QLabel(hint.text, row);
        text->setObjectName(QStringLiteral("hintText"));
        text->setFont(caption);
        // A hint can quote a pattern from the profile, and characters such as "<" in it must not
        // be read as markup.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        setTextColour(text, appOrange(palette()));
        line->addWidget(text, 1);
        // Without applyFix a click would have nowhere to go, so the hint is shown as text alone.
        if (!hint.fixTitle.isEmpty() && applyFix) {
            auto *button = new QPushButton(hint.fixTitle, row);
            button->setObjectName(QStringLiteral("hintFix"));
            // The title tells what the button does but not why, so a screen reader gets the hint's
            // text as well.
            button->setAccessibleDescription(hint.text);
            connect(button, &QPushButton::clicked, this, [this, i] {
                // Looks the fix up at the click instead of capturing it: when show keeps the rows,
                // shown_ has newer fixes than those the button was made with. The index still fits
                // because kept rows have the same count and order.
                if (i < shown_.size() && shown_[i].fix && applyFix) applyFix(shown_[i].fix);
            });
            line->addWidget(button, 0, Qt::AlignTop);
            buttons_ << button;
        }
        rows_->addWidget(row);
    }
    setVisible(!shown_.empty());
}

QStringList PreviewHintsView::texts() const {
    QStringList out;
    for (const PreviewHint &hint : shown_) out << hint.text;
    return out;
}

QList<QWidget *> PreviewHintsView::fixButtons() const {
    return buttons_;
}

void PreviewHintsView::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The orange is set on each label from the palette at the time, and show does not recolour
    // rows it keeps. The labels are found by the object name given to them in show, so the two
    // names must match.
    if (event->type() == QEvent::PaletteChange)
        for (QLabel *label : findChildren<QLabel *>(QStringLiteral("hintText"))) setTextColour(label, appOrange(palette()));
}

} // namespace tv::ui
