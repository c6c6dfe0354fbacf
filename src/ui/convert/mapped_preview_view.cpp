/*
 * Stacks a summary line, a notice, the table of mapped rows and the hints, and keeps their text,
 * colours and sizes up to date. The constructor gives each column its resize mode before calling
 * fitColumns, which reads those modes back. Later updates arrive in two ways: the model's
 * summaryChanged signal runs refreshSummary, and changeEvent answers a new palette or font. Counts
 * are read from the flow through the model on each refresh, so the only state kept here is the
 * minimum width of each column.
 */
#include "ui/convert/mapped_preview_view.h"

#include "flow/preview_summary.h"
#include "ui/convert/exclude_switch_delegate.h"
#include "ui/convert/preview_hints.h"
#include "ui/look/app_colours.h"
#include "ui/models/mapped_preview_model.h"
#include "ui/support/core_texts.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <array>

namespace tv::ui {

namespace {

using Column = MappedPreviewModel::Column;

// Widths in pixels. The heading can raise the minimum, and fitColumns takes the larger of minimum
// and ideal, so an ideal of 0 has no effect.
struct ColumnWidth {
    int minimum;
    int ideal;
};
// Exclude is fixed; Payee and Memo stretch over what is left (their entries are unused).
constexpr std::array<ColumnWidth, MappedPreviewModel::columnTotal> columnWidths{{
    {55, 55}, {90, 110}, {60, 0}, {60, 0}, {70, 90}, {140, 230},
}};
// Added once to the row height, so it is the space above and below the content together.
constexpr int rowPadding = 6;

} // namespace

MappedPreviewView::MappedPreviewView(const flow::ConversionFlowViewModel &flow, QWidget *parent)
    : QWidget(parent), model_(new MappedPreviewModel(flow, this)), summary_(new QLabel(this)),
      exportedNotice_(new QLabel(this)), hints_(new PreviewHintsView(this)), table_(new QTableView(this)) {
    setAccessibleName(tr("Mapped preview"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(summary_, 0, Qt::AlignLeading);
    layout->addWidget(exportedNotice_);
    layout->addWidget(table_, 1);
    layout->addWidget(hints_);

    summary_->setObjectName(QStringLiteral("previewSummary"));
    summary_->setFont(calloutFont(font()));
    summary_->setTextFormat(Qt::PlainText);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    exportedNotice_->setObjectName(QStringLiteral("everyRowExportedBefore"));
    exportedNotice_->setFont(calloutFont(font()));
    exportedNotice_->setTextFormat(Qt::PlainText);
    exportedNotice_->setWordWrap(true);
    exportedNotice_->hide();

    table_->setModel(model_);
    // The table does not take ownership of a delegate set on it; passing table_ as the parent is
    // what gets it deleted.
    table_->setItemDelegate(new ExcludeSwitchDelegate(MappedPreviewModel::excludeColumn, table_));
    table_->setAccessibleName(tr("Mapped rows"));
    table_->setMinimumHeight(220);
    table_->setSortingEnabled(false);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves the focus on to the next widget instead of walking through the cells.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(true);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    auto *header = table_->horizontalHeader();
    // Headings a step smaller than the rows, as desktop tables have them.
    header->setFont(calloutFont(font()));
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    for (int column = 0; column < MappedPreviewModel::columnTotal; ++column) {
        switch (column) {
        case Column::excludeColumn: header->setSectionResizeMode(column, QHeaderView::Fixed); break;
        case Column::payeeColumn:
        case Column::memoColumn: header->setSectionResizeMode(column, QHeaderView::Stretch); break;
        default: header->setSectionResizeMode(column, QHeaderView::Interactive); break;
        }
    }
    fitColumns();
    // The header has one minimum for all sections; the wider minimums are kept here.
    connect(header, &QHeaderView::sectionResized, this, [this, header](int column, int, int size) {
        // Dragging a column with a minimum of 90 down to 80 sets it back to 90. That resize emits
        // the signal again, now with 90, which is not below the minimum, so it ends there. Stretch
        // and Fixed columns are left to the header.
        if (column < 0 || column >= MappedPreviewModel::columnTotal) return;
        const int minimum = minimumWidths_[std::size_t(column)];
        if (size < minimum && header->sectionResizeMode(column) == QHeaderView::Interactive)
            header->resizeSection(column, minimum);
    });

    connect(model_, &MappedPreviewModel::summaryChanged, this, &MappedPreviewView::refreshSummary);

    applyRowHeight();
    refreshSummary();
}

// Every column at least as wide as its heading, whatever the font or the language; the fixed
// Exclude column exactly so when its heading is wider than its width.
void MappedPreviewView::fitColumns() {
    // Also runs on a font change, where it puts the Interactive columns back to their computed
    // widths, whatever the user had dragged them to.
    auto *header = table_->horizontalHeader();
    int smallest = INT_MAX;
    for (int column = 0; column < MappedPreviewModel::columnTotal; ++column) {
        const auto given = columnWidths[std::size_t(column)];
        const int heading = header->sectionSizeHint(column);
        // All minimums are stored before the header is touched below, because resizing a section
        // runs the sectionResized handler, which compares with them.
        minimumWidths_[std::size_t(column)] = std::max(given.minimum, heading);
        smallest = std::min(smallest, minimumWidths_[std::size_t(column)]);
    }
    // This limit holds for every section, so it has to be the smallest of the minimums: a larger
    // one would widen the narrowest column. The Payee and Memo minimums count here too.
    header->setMinimumSectionSize(smallest);
    for (int column = 0; column < MappedPreviewModel::columnTotal; ++column) {
        if (header->sectionResizeMode(column) == QHeaderView::Stretch) continue;
        const int minimum = minimumWidths_[std::size_t(column)];
        // With 90 and 110 given, a heading of 80 leads to a width of 110, and a heading of 130 to
        // a width of 130.
        header->resizeSection(column, std::max(minimum, columnWidths[std::size_t(column)].ideal));
    }
}

void MappedPreviewView::applyRowHeight() {
    const QFontMetrics metrics(font());
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, table_);
    // The check indicator can be taller than the text: a font height of 17 and an indicator of 20
    // give rows of 20 + 6 = 26.
    table_->verticalHeader()->setDefaultSectionSize(std::max(metrics.height(), indicator) + rowPadding);
}

void MappedPreviewView::refreshSummary() {
    // A palette change during a suspension stops here as well, so the new colours wait for the
    // next refresh.
    if (model_->isSuspended()) return;
    const auto &counts = model_->flow().rowSummary();
    summary_->setText(previewSummaryText(counts));
    setTextColour(summary_, flow::previewSummaryNeedsAttention(counts) ? appOrange(palette()) : secondaryText(palette()));
    // Said instead of offering an empty export.
    const bool nothingNew = model_->flow().everyRowExportedBefore();
    if (nothingNew)
        exportedNotice_->setText(tr("Every row of this file was exported before: there is nothing new to export. "
                                    "Turn off Exclude for a row to export it again."));
    setTextColour(exportedNotice_, appBlue(palette()));
    exportedNotice_->setVisible(nothingNew);
    hints_->show(model_->flow());
}

void MappedPreviewView::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
        refreshSummary();
        break;
    case QEvent::FontChange:
        // These fonts were derived from the widget's font and set explicitly, so they have to be
        // derived again. The heading font comes before fitColumns, which measures the headings
        // with it.
        summary_->setFont(calloutFont(font()));
        exportedNotice_->setFont(calloutFont(font()));
        table_->horizontalHeader()->setFont(calloutFont(font()));
        applyRowHeight();
        fitColumns();
        break;
    default: break;
    }
}

} // namespace tv::ui
