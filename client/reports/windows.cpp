/*
 * Builds the report windows and the shared report data they read. TDataBb keeps one read-only
 * client dataset and data source for each report dataset, set up from the report's field design.
 * The same dataset is handed to every window that asks for that name. TfrmComTjfx is a summary
 * window on that dataset: it reruns its query when the conditions change, can swap its grid for a
 * bar or pie chart, shows per-title totals, and drills down to a document or to a detail window.
 * TfrmComMx is that modal detail window: it opens the shared dataset with its own period, keeps
 * running balances and totals, and filters on the server; when it closes it clears the filter and
 * sort and closes the dataset. RegisterReportWindows gives each report definition a factory that
 * picks the window type by report kind.
 */
#include "client/reports/windows.h"

#include "client/basic/print.h"
#include "client/data/app_state.h"
#include "client/data/datamodule.h"
#include "client/data/dataset.h"
#include "client/data/format.h"
#include "client/documents/dispatcher.h"
#include "client/forms/actions.h"
#include "client/forms/message_boxes.h"
#include "client/forms/waitcursor.h"
#include "client/forms/windows.h"
#include "client/tools/column_layout.h"
#include "client/tools/dbgrid.h"
#include "client/tools/folders.h"
#include "client/tools/filter.h"
#include "client/tools/setcolumn.h"
#include "client/tools/setsort.h"
#include "client/tools/setcal.h"
#include "client/tools/wnl.h"
#include "common/values.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QPushButton>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QPieSeries>
#include <QValueAxis>
#include <QPieSlice>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace sylvar::client::reports {

namespace {

// The three calculated text fields entry adds to a dataset; OnCalcFields fills each one from the
// field named without the leading 'c', so cMC copies the display text of MC.
bool isLabelCopy(const QString& name) {
    return name == QLatin1String("cMC") || name == QLatin1String("cPM") || name == QLatin1String("cYWY");
}

// Fields the user never reads in a report: identifiers kept for drill-down.
bool technical(const QString& name) {
    return name == QLatin1String("ID") || name == QLatin1String("ZBID");
}

// Adds grid columns in the design's order, leaving out hidden, technical and label-copy fields;
// the design width is multiplied by 8, so a width of 12 becomes 96.
void designColumns(TDBGrid* grid, const ReportDataset& data) {
    for (const ReportField& f : data.fields)
        if (!f.hidden && !technical(f.name) && !isLabelCopy(f.name))
            grid->AddColumn(f.name, f.label, f.width * 8);
}

// Returns rows drawn red: a row whose LX is the report's red type.
// The report's row colours: returns red by their LX, orders by their state.
void colourRows(TDBGrid* grid, ClientDataSet* dataSet, const ReportDefinition& report) {
    // Copied so the red rule can go in front without changing the report; the lambda returns the
    // first rule that matches, so the red type wins over the report's own colours.
    QList<RowColour> colours = report.colours;
    if (!report.redType.isEmpty())
        colours.prepend({QStringLiteral("LX"), report.redType, QColor(Qt::red)});
    // With no rules the grid's RowColour is left unset.
    if (colours.isEmpty())
        return;
    // The lambda keeps the dataset pointer, so each call reads the rows the dataset holds at that
    // moment.
    grid->RowColour = [dataSet, colours](int row) {
        // A row past the last record gets an invalid QColor, the same result as a row no rule
        // matches.
        if (row >= dataSet->RecordCount())
            return QColor();
        for (const RowColour& c : colours) {
            const Field* f = dataSet->FindField(c.field);
            // Rules compare display text, so DisplayFormat and OnGetText apply; a rule naming a
            // field the dataset lacks is skipped.
            if (f && dataSet->DisplayTextAt(row, f->Index()) == c.text)
                return c.colour;
        }
        return QColor();
    };
}

// Opens the document of the dataset's current row as the report's drill-down names it.
void openRowDocument(const DrillDown& drill, ClientDataSet& ds) {
    // With no kind in the drill-down, the current row's LX field gives the document kind, and the
    // key defaults to ZBID; FieldByName is used, so the current record must hold those fields.
    const QString kind = drill.kind.isEmpty() ? ds.FieldByName(QStringLiteral("LX")).AsString() : drill.kind;
    const QString id = drill.keyField.isEmpty() ? QStringLiteral("ZBID") : drill.keyField;
    OpenDocument(kind, ds.FieldByName(id).Value());
}

// A value axis over [low, high] on round steps, its marks written "#,##0.##"
// (an axis of Qt's own takes only printf patterns).
QCategoryAxis* amountAxis(double low, double high) {
    // A throwaway QValueAxis that only computes a rounded range and tick count; an empty or
    // inverted range is widened to one unit, so all-zero data gives [0, 1] before rounding.
    QValueAxis nice;
    nice.setRange(low, high > low ? high : low + 1);
    nice.applyNiceNumbers();
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // At least two ticks, so the step below never divides by zero.
    const int ticks = std::max(2, nice.tickCount());
    // For example, a rounded range of 0 to 1000 with 6 ticks gives a step of 200 and marks at 0,
    // 200, 400, 600, 800 and 1000.
    const double step = (nice.max() - nice.min()) / (ticks - 1);
    for (int i = 0; i < ticks; ++i) {
        const double at = nice.min() + step * i;
        axis->append(FormatFloat(QStringLiteral("#,##0.##"), at), at);
    }
    // The first category starts at the rounded minimum, not at the axis's default start.
    axis->setStartValue(nice.min());
    axis->setRange(nice.min(), nice.max());
    return axis;
}

} // namespace

// ---- TDataBb ------------------------------------------------------------------

TDataBb& TDataBb::Instance() {
    // One module for the whole process, built on the first call.
    static TDataBb module;
    return module;
}

// Accepts a dataset name or its source name: sources are named "s" plus the dataset name, so
// "sABC" resolves to "ABC" when no dataset "sABC" exists.
TDataBb::Entry& TDataBb::entry(const QString& nameIn) {
    QString name = nameIn;
    if (!findReportDataset(name) && name.startsWith(u's'))
        name = name.mid(1);
    const ReportDataset* data = findReportDataset(name);
    // An unknown name throws, and the message carries the name as it was passed.
    if (!data)
        throw std::logic_error("no report dataset " + nameIn.toStdString());
    // Entries are keyed by the dataset's own name, so both spellings share one dataset and one
    // source.
    auto found = entries_.find(data->name);
    if (found != entries_.end()) {
        // The data module's report connection of this sign-in.
        if (!found->second.dataSet->Active())
            found->second.dataSet->SetRemoteServer(&TData::Instance().CnBb(), wire::Service::Report);
        return found->second;
    }
    // A new entry is built only once per dataset and is then owned by the module through its
    // unique_ptr members.
    Entry e;
    e.dataSet = std::make_unique<ClientDataSet>(data->name);
    ClientDataSet& ds = *e.dataSet;
    ds.SetRemoteServer(&TData::Instance().CnBb(), wire::Service::Report);
    ds.ProviderName = data->provider();
    ds.PacketRecords = 50;
    // Rows are never written back; every window only reads them.
    ds.ReadOnly = true;
    // Each label copy becomes a calculated Text field of width 40 that carries its design label.
    for (const ReportField& f : data->fields)
        if (isLabelCopy(f.name))
            ds.AddedFields.append(FieldDefinition{f.name, FieldType::Text, FieldKind::Calculated, f.label, {}, 40});
    // A label copy whose source field is not in the result is left unset.
    ds.OnCalcFields = [data](ClientDataSet& d) {
        for (const ReportField& f : data->fields)
            if (isLabelCopy(f.name))
                if (Field* from = d.FindField(f.name.mid(1)))
                    d.FieldByName(f.name).SetValue(from->DisplayText()); // "其他" for the empty salesman
    };
    // Applies the design to each field the query returned; design fields missing from the result
    // are skipped.
    ds.SetupFields = [data](ClientDataSet& d) {
        for (const ReportField& f : data->fields) {
            Field* field = d.FindField(f.name);
            if (!field)
                continue;
            field->DisplayLabel = f.label;
            field->DisplayWidth = f.width;
            field->DisplayFormat = f.format;
            // The same visibility rule as designColumns, so the grid and the fields agree.
            field->Visible = !f.hidden && !technical(f.name) && !isLabelCopy(f.name);
            // NSL, YWY and blank-zero fields take their text from displayText, with a copy of the
            // field's design captured in the lambda.
            if (f.name == QLatin1String("NSL") || f.name == QLatin1String("YWY") || f.blankZero)
                field->OnGetText = [f](Field& x, bool) { return displayText(f, x.Value()); };
        }
    };
    // This "s" prefix is the one entry strips.
    e.source = std::make_unique<DataSource>(QStringLiteral("s") + data->name);
    e.source->SetDataSet(&ds);
    return entries_.emplace(data->name, std::move(e)).first->second;
}

// Goes through entry, so the first call builds the dataset and later calls reconnect it when it is
// closed.
ClientDataSet& TDataBb::DataSet(const QString& name) {
    return *entry(name).dataSet;
}

DataSource& TDataBb::Source(const QString& name) {
    return *entry(name).source;
}

// An inactive dataset gives rows with no columns. FetchAll runs first so that unfetched rows are
// counted. Values are read by row index through ValueAt, in FieldAt order.
ReportRows ReadAllRows(ClientDataSet& dataSet) {
    ReportRows rows;
    if (!dataSet.Active())
        return rows;
    dataSet.FetchAll();
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        rows.columns.append(dataSet.FieldAt(i).FieldName());
    for (int r = 0; r < dataSet.RecordCount(); ++r) {
        QVariantList row;
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            row.append(dataSet.ValueAt(r, i));
        rows.rows.append(row);
    }
    return rows;
}

// Puts two spaces after each character and trims the ends, so "AB" becomes "A  B"; whitespace at
// either end of the caption is trimmed as well.
QString SpacedTitle(const QString& caption) {
    QString out;
    for (const QChar c : caption)
        out += c + QStringLiteral("  ");
    return out.trimmed();
}

// ---- TfrmComTjfx --------------------------------------------------------------

TfrmComTjfx::TfrmComTjfx(const ReportDefinition& report, QWidget* parent) : TfrmComJbzl(parent), Report(report) {
    setObjectName(report.window);
    SetCaption(report.caption);
    // Starts from the shared last conditions; a report that asks nothing replaces them just below.
    Period = LastConditions();
    if (report.condition == ConditionKind::None) {
        // Asked nothing: as of today, whatever another report's window left.
        Period = Conditions{};
        Period.date = QDate::currentDate();
    }
    // Titles that follow the conditions are no layout to keep.
    if (report.titles)
        DBGrid1->Tag = 1;
    // The grid shows the module's shared source, so other windows on the same dataset see the same
    // rows.
    DBGrid1->SetDataSource(&TDataBb::Instance().Source(report.dataset));
    designColumns(DBGrid1, report.data());
    colourRows(DBGrid1, DBGrid1->DataSet(), report);
    if (report.fitGrid)
        FitGridName = DBGrid1->objectName();
    // A report is read, never edited here.
    for (QAction* a : {aNew, aModify, aDel}) {
        SetTag(a, 1);
        a->setVisible(false);
    }
    // Their group's separator goes with them (menus drop a doubled one themselves).
    const QList<QAction*> bar = ToolBar1->actions();
    // Only a separator directly after aDel is hidden; if aDel is missing or last, nothing else
    // changes.
    if (const qsizetype at = bar.indexOf(aDel); at >= 0 && at + 1 < bar.size() && bar[at + 1]->isSeparator())
        bar[at + 1]->setVisible(false);

    // The condition line sits in the heading panel, centred in what the
    // title and the query labels leave.
    labTj = new QLabel(TopControls);
    labTj->setObjectName(QStringLiteral("labTj"));
    // Equal stretches on both sides centre labTj in TopControls.
    auto* conditionRow = new QHBoxLayout(TopControls);
    conditionRow->setContentsMargins(0, 0, 0, 0);
    conditionRow->addStretch(1);
    conditionRow->addWidget(labTj);
    conditionRow->addStretch(1);

    // Return and Enter open the detail, but only while focus is inside this window, because of
    // WidgetWithChildrenShortcut.
    aMx = new QAction(QStringLiteral("明细资料(&I)"), this);
    aMx->setObjectName(QStringLiteral("aMx"));
    aMx->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    aMx->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    aFxt = new QAction(QStringLiteral("分析图(&G)"), this);
    aFxt->setObjectName(QStringLiteral("aFxt"));
    aFxt->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    aFxt->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Its checked state is the chart-or-grid switch that aFxtExecute and FormShow read.
    aFxt->setCheckable(true);
    // Added to the window as well as to the toolbar and the edit menu, so the shortcuts work while
    // focus is in this window.
    for (QAction* a : {aMx, aFxt}) {
        addAction(a);
        ToolBar1->addAction(a);
        mnuEdit->addAction(a);
    }
    // Tagged rather than hidden: SetButton enables aMx only when its tag is 0, so it stays visible
    // but disabled.
    if (report.drill.to == DrillDown::To::Nothing)
        SetTag(aMx, 1);
    if (report.chart.kind == ChartSpec::Kind::None)
        aFxt->setVisible(false);
    connect(aMx, &QAction::triggered, this, [this] { aMxExecute(); });
    connect(aFxt, &QAction::triggered, this, [this] { aFxtExecute(); });
    // A double-click follows aMx's enabled state, so it obeys the same rules as the keys.
    connect(DBGrid1, &TDBGrid::rowDoubleClicked, this, [this] {
        if (aMx->isEnabled())
            aMxExecute();
    });

    // The chart panel shares BodyLayout with stretch 1 and starts hidden; aFxtExecute swaps it
    // with the grid.
    pnlFxt = new QWidget(this);
    pnlFxt->setObjectName(QStringLiteral("pnlFxt"));
    auto* chartLayout = new QVBoxLayout(pnlFxt);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartView_ = new QChartView(pnlFxt);
    chartView_->setObjectName(QStringLiteral("DBChart1"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartLayout->addWidget(chartView_);
    BodyLayout->addWidget(pnlFxt, 1);
    pnlFxt->hide();
}

void TfrmComTjfx::OpenDataSet() {
    // With no dataset nothing happens, not even the heading.
    if (!MainDataSet)
        return;
    ReportResult heading;
    // The heading is computed before the query and written into labTj through conditionLine, so
    // the condition line updates even if the open later fails.
    if (Report.heading)
        heading.heading = Report.heading(Period, ReportRunner{queryOver(TData::Instance().CnBb())});
    labTj->setText(conditionLine(heading));
    // Kept so that a failed open can restore the earlier query.
    const QString previous = MainDataSet->CommandText;
    MainDataSet->CommandText = Report.sql(Period);
    // Titles depend on the period: a column whose field matches a title, ignoring case, is
    // renamed, and other columns keep their titles.
    if (Report.titles) {
        QList<GridColumn> columns = DBGrid1->Columns();
        for (const auto& [field, title] : Report.titles(Period))
            for (GridColumn& c : columns)
                if (c.FieldName.compare(field, Qt::CaseInsensitive) == 0)
                    c.Title = title;
        DBGrid1->SetColumns(columns);
    }
    try {
        TfrmComJbzl::OpenDataSet();
    } catch (...) {
        // A failed open leaves the rows of before showing.
        MainDataSet->CommandText = previous;
        throw;
    }
    // The chart is rebuilt only while it is shown; otherwise aFxtExecute builds it when it is
    // shown.
    if (pnlFxt->isVisible())
        buildChart();
}

// aMx is enabled only when its tag is 0 and the dataset is open with at least one row.
void TfrmComTjfx::SetButton() {
    TfrmComJbzl::SetButton();
    const bool rows = MainDataSet && MainDataSet->Active() && !MainDataSet->IsEmpty();
    aMx->setEnabled(TagOf(aMx) == 0 && rows);
}

void TfrmComTjfx::FormShow() {
    TfrmComJbzl::FormShow();
    // Only the panel follows the check here; the grid's visibility is set by aFxtExecute.
    pnlFxt->setVisible(aFxt->isChecked());
}

void TfrmComTjfx::ConditionsChanged() {
    // Reopens only when the last conditions differ from this window's, so returning from an
    // unchanged conditions dialog does not run the query again.
    if (!(LastConditions() == Period))
        Reopen(LastConditions());
}

void TfrmComTjfx::Reopen(const Conditions& conditions) {
    Period = conditions;
    OpenDataSet();
}

void TfrmComTjfx::aTotalExecute() {
    // Without per-period titles the base window's totals apply.
    if (!Report.titles) {
        TfrmComJbzl::aTotalExecute();
        return;
    }
    // The columns with titles of their own: their sums over every row (the
    // current row stays) and each one's share.
    const ReportRows rows = MainDataSet ? ReadAllRows(*MainDataSet) : ReportRows{};
    const QList<QPair<QString, QString>> titles = Report.titles(Period);
    QList<double> sums;
    double total = 0;
    // One sum per titled field, and the grand total is the sum of those sums: sums of 300 and 100
    // give 400, shares of 75.00 and 25.00, and 100.00 in the last column.
    for (const auto& [field, title] : titles) {
        sums.append(fieldSum(rows, field));
        total += sums.last();
    }
    const auto amount = [](double v) { return FormatFloat(QStringLiteral("#,0.00"), v); };
    QDialog box(this);
    box.setObjectName(QStringLiteral("frmZlTj"));
    box.setWindowTitle(QStringLiteral("资料统计"));
    auto* layout = new QVBoxLayout(&box);
    // Three rows (title, sum, share) and one column per title, plus a last column for the grand
    // total.
    auto* table = new QTableWidget(3, int(titles.size()) + 1, &box);
    table->setObjectName(QStringLiteral("sgTj"));
    table->setVerticalHeaderLabels({QStringLiteral("标题"), QStringLiteral("合计"), QStringLiteral("比率％")});
    table->horizontalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto put = [table](int row, int column, const QString& text, bool right) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
        table->setItem(row, column, item);
    };
    for (qsizetype i = 0; i <= titles.size(); ++i) {
        const bool last = i == titles.size();
        put(0, int(i), last ? QStringLiteral("总计") : titles[i].second, false);
        put(1, int(i), amount(last ? total : sums[i]), true);
        // When the total is zero the share row stays empty instead of dividing by zero.
        if (total != 0)
            put(2, int(i), FormatFloat(QStringLiteral("0.00"), last ? 100.0 : sums[i] / total * 100), true);
    }
    table->resizeColumnsToContents();
    // As high as its three rows: no empty band under them.
    table->setFixedHeight(table->verticalHeader()->length() + 2 * table->frameWidth() +
                          table->horizontalScrollBar()->sizeHint().height());
    layout->addWidget(table);
    auto* ok = new QPushButton(QStringLiteral("确认"), &box);
    ok->setObjectName(QStringLiteral("btnOk"));
    connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    // At least 640 wide, otherwise the columns' width plus 80.
    box.resize(std::max(640, table->horizontalHeader()->length() + 80), 200);
    ExecTotals(box);
}

// The totals dialog is run modally here; aTotalExecute calls this rather than exec.
int TfrmComTjfx::ExecTotals(QDialog& box) {
    return box.exec();
}

int TfrmComTjfx::ExecDetail(QDialog& detail) {
    return detail.exec();
}

void TfrmComTjfx::aMxExecute() {
    // Nothing to drill into without a current row.
    if (!MainDataSet || MainDataSet->IsEmpty())
        return;
    if (Report.drill.to == DrillDown::To::Document) {
        openRowDocument(Report.drill, *MainDataSet);
        return;
    }
    // An unknown detail window name does nothing.
    const ReportDefinition* detail = findReport(Report.drill.window);
    if (!detail)
        return;
    // The detail window lives on the stack for the modal run; its conditions come from
    // DrilledConditions with the current row's drill key value.
    TfrmComMx window(*detail,
                     DrilledConditions(Report, Period, MainDataSet->FieldByName(Report.drill.keyField).Value()), this);
    ExecDetail(window);
}

// Each switch to the chart builds it again from the rows as they are now.
void TfrmComTjfx::aFxtExecute() {
    pnlFxt->setVisible(aFxt->isChecked());
    DBGrid1->setVisible(!aFxt->isChecked());
    if (aFxt->isChecked())
        buildChart();
}

void TfrmComTjfx::buildChart() {
    auto* chart = new QChart;
    chart->setTitle(Report.caption);
    // The report can reshape all rows with the period before charting, for example into other
    // columns.
    ReportRows rows = MainDataSet ? ReadAllRows(*MainDataSet) : ReportRows{};
    if (Report.chart.rows)
        rows = Report.chart.rows(rows, Period);
    // A missing column gives index -1, and QList::value returns a default QVariant for it, so
    // labels come out empty and values come out 0.
    const qsizetype label = rows.columns.indexOf(Report.chart.label);
    const qsizetype value = rows.columns.indexOf(Report.chart.values.value(0));
    if (Report.chart.kind == ChartSpec::Kind::Bar) {
        // A bar of each value per row, in the rows' order, on a value axis read as amounts.
        auto* series = new QBarSeries;
        QStringList categories;
        for (const QVariantList& row : rows.rows)
            categories.append(row.value(label).toString());
        // Starting from 0 keeps zero on the axis: values from 5 to 40 give the range [0, 40]
        // before rounding.
        double low = 0;
        double high = 0;
        for (const QString& field : Report.chart.values) {
            const qsizetype at = rows.columns.indexOf(field);
            const ReportField* measured = Report.data().field(field);
            // Each value field becomes one bar set, named by its design label or, without a
            // design, by the field name.
            auto* set = new QBarSet(measured ? measured->label : field);
            for (const QVariantList& row : rows.rows) {
                const double v = row.value(at).toDouble();
                set->append(v);
                low = std::min(low, v);
                high = std::max(high, v);
            }
            series->append(set);
        }
        chart->addSeries(series);
        auto* x = new QBarCategoryAxis;
        x->append(categories);
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        QCategoryAxis* y = amountAxis(low, high);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
        chart->legend()->setAlignment(Qt::AlignBottom);
    } else {
        // A pie takes positive values: the 15 largest as slices, the rest as one.
        QList<QPair<double, QString>> parts;
        for (const QVariantList& row : rows.rows) {
            const double v = row.value(value).toDouble();
            if (v > 0)
                parts.append({v, row.value(label).toString()});
        }
        // Largest values first; std::sort is not stable, so the order of equal values is
        // unspecified. With 20 positive rows, 15 slices are shown and the 5 smallest are summed
        // into 其余.
        std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        auto* series = new QPieSeries;
        double rest = 0;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i < 15)
                series->append(parts[i].second, parts[i].first);
            else
                rest += parts[i].first;
        }
        if (rest > 0)
            series->append(QStringLiteral("其余"), rest);
        for (QPieSlice* slice : series->slices()) {
            // percentage() is a fraction of the series sum, shown with one decimal place: 0.256
            // appears as "25.6%".
            slice->setLabel(QStringLiteral("%1 %2%").arg(slice->label()).arg(slice->percentage() * 100, 0, 'f', 1));
            slice->setLabelVisible(true);
        }
        chart->addSeries(series);
        chart->legend()->setAlignment(Qt::AlignRight);
    }
    // setChart releases the previous chart without deleting it, so it is deleted here after the
    // swap.
    QChart* old = chartView_->chart();
    chartView_->setChart(chart);
    delete old;
}

PrintSource TfrmComTjfx::PrintSourceOf(TDBGrid* grid) const {
    // With the grid shown, the base print source is used, with the condition line put first in the
    // heading.
    if (!pnlFxt->isVisible()) {
        PrintSource source = TfrmComJbzl::PrintSourceOf(grid);
        source.heading.prepend(labTj->text());
        return source;
    }
    // The chart laid out afresh on a page-sized canvas (the screen's would
    // shrink its texts to nothing) and drawn at three times that for the printer.
    PrintSource source;
    source.title = windowTitle();
    source.font = DBGrid1->font();
    source.heading.append(labTj->text());
    QChart* chart = chartView_->chart();
    const QRectF shown = chart->geometry();
    // A 620 by 400 scene area is drawn into a 1860 by 1200 image.
    const QRectF page(QPointF(0, 0), QSizeF(620, 400));
    chart->setGeometry(page);
    if (chart->layout())
        chart->layout()->activate();
    QImage picture((page.size() * 3).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Renders the page area of the scene into the whole image, scaling it by three.
    chartView_->scene()->render(&painter, QRectF(picture.rect()), page);
    painter.end();
    // The on-screen geometry is restored and the layout run again, so the view looks as it did
    // before printing.
    chart->setGeometry(shown);
    if (chart->layout())
        chart->layout()->activate();
    source.picture = picture;
    return source;
}

// ---- TfrmComMx ----------------------------------------------------------------

TfrmComMx::TfrmComMx(const ReportDefinition& report, const Conditions& conditions, QWidget* parent)
    : QDialog(parent), Report(report), Period(conditions) {
    setObjectName(report.window);
    setWindowTitle(report.caption);
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action is named, bound to this window and put on the toolbar, in the order of the calls
    // below.
    const auto action = [&](const char* name, const QString& caption, const QList<QKeySequence>& keys) {
        QAction* a = NamedAction(this, name, caption, keys);
        bar->addAction(a);
        return a;
    };
    aPreview = action("aPreview", QStringLiteral("打印预览(&V)"), {});
    aPrint = action("aPrint", QStringLiteral("打印(&P)"), {QKeySequence(QStringLiteral("Ctrl+P"))});
    aSetColumn = action("aSetColumn", QStringLiteral("栏目布局(&O)"), {QKeySequence(QStringLiteral("Ctrl+O"))});
    aSetSort = action("aSetSort", QStringLiteral("数据排序(&S)"), {QKeySequence(QStringLiteral("Ctrl+S"))});
    aSearch = action("aSearch", QStringLiteral("查找(&F)"), {QKeySequence(Qt::Key_F3), QKeySequence(QStringLiteral("Ctrl+F"))});
    aAll = action("aAll", QStringLiteral("全部(&L)"), {QKeySequence(QStringLiteral("Ctrl+A"))});
    // The document action exists only for document drill-downs; every later use tests aDj first.
    if (report.drill.to == DrillDown::To::Document)
        aDj = action("aDj", QStringLiteral("查看单据(&E)"), {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    aCalendar = action("aCalendar", QStringLiteral("万年历(&C)"), {});
    aCalculator = action("aCalculator", QStringLiteral("计算器(&A)"), {QKeySequence(Qt::Key_F11)});
    aExit = action("aExit", QStringLiteral("返回(&X)"), {QKeySequence(Qt::Key_Escape)});
    layout->addWidget(bar);

    // The caption is spaced out by SpacedTitle and set bold at 1.6 times the font size.
    Label1 = new QLabel(SpacedTitle(report.caption), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);
    // OpenData fills this grid with heading labels on each run.
    headingRow_ = new QGridLayout;
    layout->addLayout(headingRow_);

    DBGrid1 = new TDBGrid(QStringLiteral("DBGrid1"), this);
    // The grid reads the module's shared dataset; done and the destructor close it for the next
    // opener.
    ClientDataSet& ds = TDataBb::Instance().DataSet(report.dataset);
    MainDataSet = &ds;
    DBGrid1->SetDataSource(&TDataBb::Instance().Source(report.dataset));
    designColumns(DBGrid1, report.data());
    colourRows(DBGrid1, MainDataSet, report);
    layout->addWidget(DBGrid1, 1);

    totals_ = new QFrame(this);
    totals_->setObjectName(QStringLiteral("pnlTotal"));
    totals_->setFrameShape(QFrame::StyledPanel);
    auto* totalsRow = new QHBoxLayout(totals_);
    totalsRow->addWidget(new QLabel(QStringLiteral("合计"), totals_));
    totalsRow->addStretch(1);
    // One caption and value label pair per caption. A value label is named "lab" plus the field of
    // the report label with that caption (the last match wins), or "lab" plus its index. addTotals
    // and ValueLabels pair totalLabels_ with captions by index, so the order matters.
    const QStringList captions = ValueLabelCaptions(report);
    for (const QString& text : captions) {
        auto* caption = new QLabel(text, totals_);
        auto* value = new QLabel(totals_);
        QString field;
        for (const ValueLabel& l : report.labels)
            if (l.caption == text)
                field = l.field;
        value->setObjectName(QStringLiteral("lab") + (field.isEmpty() ? QString::number(totalLabels_.size()) : field));
        value->setMinimumWidth(100);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totalsRow->addWidget(caption);
        totalsRow->addWidget(value);
        totalLabels_.append(value);
    }
    layout->addWidget(totals_);

    // The window's own housekeeping: rights withhold only 打印 and 查看单据.
    for (QAction* a : {aPreview, aSetColumn, aSetSort, aSearch, aAll, aCalendar, aCalculator, aExit})
        SetUnrestricted(a);

    connect(aExit, &QAction::triggered, this, &QDialog::reject);
    connect(aPreview, &QAction::triggered, this, [this] { print(true); });
    connect(aPrint, &QAction::triggered, this, [this] { print(false); });
    connect(aSearch, &QAction::triggered, this, [this] { aSearchExecute(); });
    connect(aAll, &QAction::triggered, this, [this] { aAllExecute(); });
    connect(aSetColumn, &QAction::triggered, this, [this] { aSetColumnExecute(); });
    connect(aSetSort, &QAction::triggered, this, [this] { aSetSortExecute(); });
    connect(aCalendar, &QAction::triggered, this, [] { ShowCalendarWindow(); });
    connect(aCalculator, &QAction::triggered, this, [] { ShowCalculatorPad(); });
    if (aDj) {
        connect(aDj, &QAction::triggered, this, [this] { aDjExecute(); });
        // A double-click follows aDj's enabled state, like the Return key.
        connect(DBGrid1, &TDBGrid::rowDoubleClicked, this, [this] {
            if (aDj->isEnabled())
                aDjExecute();
        });
    }
}

// Closes the shared dataset even if done has already closed it.
TfrmComMx::~TfrmComMx() {
    if (MainDataSet)
        MainDataSet->Close();
}

// The setup below runs only on the first show; shown_ also tells done whether there is anything to
// undo.
void TfrmComMx::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // A window with no icon takes the icon of the active window.
    if (windowIcon().isNull()) {
        if (QWidget* active = QApplication::activeWindow())
            setWindowIcon(active->windowIcon());
    }
    ApplyActionRights(this);
    // All column titles are centred before the saved layout is applied on top.
    QList<GridColumn> columns = DBGrid1->Columns();
    for (GridColumn& c : columns)
        c.TitleAlignment = Qt::AlignCenter;
    DBGrid1->SetColumns(columns);
    PrepareColumnLayout(*DBGrid1, columnFile(), personalLayout());
    // A failed open is reported as a warning, and the window stays open.
    try {
        // No query of an earlier window survives.
        TData::Instance().SetFilter(Report.data().provider().mid(1), QString(), wire::Service::Report);
        OpenData();
    } catch (const std::exception& e) {
        AppMessages().warning(QStringLiteral("系统提示"), QString::fromUtf8(e.what()));
    }
}

// The layout file is kept per user, window and grid.
QString TfrmComMx::columnFile() const {
    return ColumnFileBase(CurrentUser.ID, objectName(), DBGrid1->objectName());
}

bool TfrmComMx::personalLayout() const {
    // Layouts are kept per user only for a grid whose Tag is 0 and a user who is not an
    // administrator.
    return DBGrid1->Tag == 0 && !CurrentUser.isAdministrator();
}

void TfrmComMx::done(int result) {
    // Runs once, and only after the window was shown; closed_ stops a second done from repeating
    // it.
    if (shown_ && !closed_) {
        closed_ = true;
        if (personalLayout())
            KeepColumnLayout(*DBGrid1, columnFile()); // 我的设置 decides: ask, keep or drop
        try {
            TData::Instance().SetFilter(Report.data().provider().mid(1), QString(), wire::Service::Report);
        } catch (const std::exception&) {
            // The connection is gone; so is the filter.
        }
        // The order is this window's; the next opener of the shared dataset may ask for other columns.
        if (MainDataSet->Active())
            MainDataSet->SortBy({});
        MainDataSet->Close();
    }
    QDialog::done(result);
}

void TfrmComMx::OpenData() {
    // The wait cursor stays until OpenData returns or throws.
    WaitCursor wait;
    const ReportRunner runner{queryOver(TData::Instance().CnBb())};
    heading_ = Report.heading ? Report.heading(Period, runner) : QList<QPair<QString, QString>>{};
    // Labels from the previous run are deleted before the new heading is laid out.
    qDeleteAll(headingLabels_);
    headingLabels_.clear();
    // Four a row: an ageing detail heads its rows with its eight buckets.
    for (const auto& [caption, value] : heading_) {
        // An item with an empty value shows its caption alone.
        auto* label = new QLabel(value.isEmpty() ? caption : caption + u' ' + value, this);
        const int at = int(headingLabels_.size());
        // Six items fill row 0, columns 0 to 3, and row 1, columns 0 and 1.
        headingRow_->addWidget(label, at / 4, at % 4);
        headingLabels_.append(label);
    }
    // Closed before the query text changes, then opened with the period's SQL.
    MainDataSet->Close();
    MainDataSet->CommandText = Report.sql(Period);
    MainDataSet->Open();
    // Every row once, in the report's own order: the balances walk it, the totals sum it.
    const ReportRows rows = ReadAllRows(*MainDataSet);
    // Balances are computed before the stored sort, so they follow the report's own order.
    if (!Report.balances.columns.isEmpty())
        computeBalances(runner, rows);
    // The user's stored sort for this window and grid is applied after the rows are read.
    if (const std::optional<StoredSort> sort = ReadStoredSort(CurrentUser.ID, objectName() + DBGrid1->objectName()))
        ApplySortOrder(*MainDataSet, sort->fields, sort->descFields);
    MainDataSet->First();
    // Totals come from the rows read before sorting; sums do not depend on order.
    addTotals(rows);
    SetButton();
}

void TfrmComMx::addTotals(const ReportRows& rows) {
    // Totals come from the rows given, so after 查找 they cover only the filtered rows.
    ReportResult result{rows, {}, {}, {}};
    reports::addTotals(Report, result);
    // The balances before and after the period stay the period's whatever 查找 shows.
    for (auto& [caption, text] : result.labels)
        if (balanceLabels_.contains(caption))
            text = balanceLabels_.value(caption);
    // Labels and results are paired by index; any extra on either side is ignored.
    for (qsizetype i = 0; i < totalLabels_.size() && i < result.labels.size(); ++i)
        totalLabels_[i]->setText(result.labels[i].second);
}

// Each row's running balance, over the period's rows in their order, kept
// by the row's key: 查找 and a sort show the balance the row had in the period.
void TfrmComMx::computeBalances(const ReportRunner& runner, const ReportRows& rows) {
    const QList<double> opening = Report.balances.opening(Period, runner);
    ReportResult all{rows, {}, {}, {}};
    // One list of running balances per row, in the rows' order, starting from the opening values.
    const QList<QList<double>> balances = RunningBalances(Report, all.rows, opening);
    balances_.clear();
    for (qsizetype r = 0; r < all.rows.rows.size(); ++r) {
        QStringList key;
        for (const QString& f : Report.balances.key)
            key.append(all.rows.rows[r].value(all.rows.columns.indexOf(f)).toString());
        // Key values are joined with the unit separator \x1f; a duplicate key keeps the balances
        // of its last row.
        balances_.insert(key.join(u'\x1f'), balances[r]);
    }
    reports::addTotals(Report, all);
    addBalanceLabels(Report, all, opening);
    // Only the opening and closing captions of the balance columns are kept, for addTotals to put
    // back.
    balanceLabels_.clear();
    for (const RunningBalance& b : Report.balances.columns)
        for (const auto& [caption, text] : all.labels)
            if (caption == b.openingLabel || caption == b.closingLabel)
                balanceLabels_.insert(caption, text);
    for (qsizetype i = 0; i < Report.balances.columns.size(); ++i) {
        const RunningBalance& b = Report.balances.columns[i];
        Field* field = MainDataSet->FindField(b.field);
        const ReportField* design = Report.data().field(b.field);
        // A balance column whose field is not in the result or not in the design is skipped.
        if (!field || !design)
            continue;
        const QStringList keyFields = Report.balances.key;
        const ReportField shown = *design;
        // Finds the current record's balance by its key fields when the text is asked for; a row
        // whose key is not in the map shows nothing, and i selects this column's balance.
        field->OnGetText = [this, i, keyFields, shown](Field& f, bool) {
            QStringList key;
            for (const QString& k : keyFields)
                key.append(f.DataSet().FieldByName(k).AsString());
            const auto found = balances_.constFind(key.join(u'\x1f'));
            return found == balances_.constEnd() ? QString() : displayText(shown, found->value(i));
        };
    }
}

// Captions and value texts are paired by index, up to the shorter of the two lists.
QList<QPair<QString, QString>> TfrmComMx::ValueLabels() const {
    QList<QPair<QString, QString>> out;
    const QStringList captions = ValueLabelCaptions(Report);
    for (qsizetype i = 0; i < totalLabels_.size() && i < captions.size(); ++i)
        out.append({captions[i], totalLabels_[i]->text()});
    return out;
}

void TfrmComMx::SetButton() {
    // Print depends only on its tag, and preview follows print.
    aPrint->setEnabled(TagOf(aPrint) == 0);
    aPreview->setEnabled(aPrint->isEnabled());
    if (aDj)
        aDj->setEnabled(TagOf(aDj) == 0 && MainDataSet && MainDataSet->Active() && !MainDataSet->IsEmpty());
}

// The query window is run modally here; aSearchExecute calls this rather than exec.
int TfrmComMx::ExecQueryWindow(TfrmFilter& window) {
    return window.exec();
}

void TfrmComMx::aSearchExecute() {
    TfrmFilter& window = QueryWindow();
    window.SourceGrid = DBGrid1;
    window.SourceDataSet = nullptr;
    window.WindowName = objectName();
    // A cancelled window or an empty filter leaves the rows and totals as they were.
    if (ExecQueryWindow(window) != QDialog::Accepted || window.FilterText.isEmpty())
        return;
    WaitCursor wait;
    const QString query = Report.data().provider().mid(1);
    // The filter is set on the server for the provider's name without its first character; Refresh
    // then fetches the filtered rows.
    TData::Instance().SetFilter(query, window.FilterText, wire::Service::Report);
    try {
        MainDataSet->Refresh();
    } catch (const std::exception& e) {
        // A filter the server cannot apply: the rows stay as they were.
        TData::Instance().SetFilter(query, QString(), wire::Service::Report);
        AppMessages().warning(QStringLiteral("系统提示"), QString::fromUtf8(e.what()));
    }
    // Both after a successful filter and after a failed one, the totals are recomputed from the
    // rows now shown; balance labels are kept by addTotals.
    MainDataSet->First();
    addTotals(ReadAllRows(*MainDataSet));
    SetButton();
}

void TfrmComMx::aAllExecute() {
    WaitCursor wait;
    // Clears the server filter and fetches every row of the period again.
    TData::Instance().SetFilter(Report.data().provider().mid(1), QString(), wire::Service::Report);
    MainDataSet->Refresh();
    MainDataSet->First();
    addTotals(ReadAllRows(*MainDataSet));
    SetButton();
}

void TfrmComMx::aSetColumnExecute() {
    TfrmSetColumn window(DBGrid1, objectName(), this);
    window.exec();
}

void TfrmComMx::aSetSortExecute() {
    TfrmSetSort window(DBGrid1, objectName(), this);
    window.exec();
}

PrintSource TfrmComMx::PrintSourceOf() const {
    // Every row is read for the print; the user stays on his row.
    const bool open = MainDataSet->Active();
    // The bookmark is taken only from an open dataset and restored only if it is still valid.
    const Bookmark current = open ? MainDataSet->GetBookmark() : Bookmark{};
    PrintSource source = ListPrintSource(Report.caption, MainDataSet, DBGrid1->Columns(), DBGrid1->RowColour);
    if (open && MainDataSet->BookmarkValid(current))
        MainDataSet->GotoBookmark(current);
    source.font = DBGrid1->font();
    for (const auto& [caption, value] : heading_)
        source.heading.append(caption + u' ' + value);
    // The list's own totals are replaced by this window's total labels.
    source.totals.clear();
    for (const auto& [caption, value] : ValueLabels())
        source.totals.append(caption + u' ' + value);
    return source;
}

void TfrmComMx::print(bool preview) {
    // The source is built first; noExit is held for the whole Print call, preview included.
    const PrintSource source = PrintSourceOf();
    const ShortcutsWithheld noExit(aExit);
    Print(source, preview, this);
}

void TfrmComMx::aDjExecute() {
    if (!MainDataSet || MainDataSet->IsEmpty())
        return;
    openRowDocument(Report.drill, *MainDataSet);
}

void TfrmComMx::keyPressEvent(QKeyEvent* event) {
    // Left and Right scroll the grid a column instead of moving the cell.
    if (DBGrid1->hasFocus() && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // Only while the grid has focus; other keys go to QDialog.
        DBGrid1->ScrollColumns(event->key() == Qt::Key_Left ? -1 : 1);
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Registration -------------------------------------------------------------

void RegisterReportWindows() {
    // Each factory keeps the window name and looks the report up each time it builds a window.
    // Summary reports get TfrmComTjfx; all other kinds get TfrmComMx with the last conditions as
    // they stand at that moment.
    for (const ReportDefinition& r : reportDefinitions()) {
        const QString window = r.window;
        if (r.kind == ReportKind::Summary)
            RegisterWindow(window, [window](QWidget* parent) -> QWidget* {
                return new TfrmComTjfx(*findReport(window), parent);
            });
        else
            RegisterWindow(window, [window](QWidget* parent) -> QWidget* {
                return new TfrmComMx(*findReport(window), LastConditions(), parent);
            });
    }
}

} // namespace sylvar::client::reports
