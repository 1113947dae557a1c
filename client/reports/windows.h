#pragma once
// The report windows. TDataBb holds one dataset per report on the report
// connection; TfrmComTjfx (summaries, MDI children on the list window) and
// TfrmComMx (details, modal) hold the behaviour; a concrete report window is
// its definition (client/reports/definitions.h) given to one of the two.

#include "client/basic/comjbzl.h"
#include "client/basic/print.h"
#include "client/reports/definitions.h"

#include <QDialog>
#include <QHash>

#include <map>
#include <memory>

class QLabel;
class QFrame;
class QHBoxLayout;
class QGridLayout;

class QChartView;

namespace sylvar::client {

class ClientDataSet;
class DataSource;
class TDBGrid;

namespace reports {

// The report data module: a read-only dataset per report dataset, on the
// report connection, provider "p" + name, 50 rows a packet, its fields
// labelled and formatted as the definitions say (NSL with "%", the chart's
// label copies cMC, cPM, cYWY).
class TDataBb {
public:
    static TDataBb& Instance();
    ClientDataSet& DataSet(const QString& name);
    DataSource& Source(const QString& name); // "sKhXsHz" or "KhXsHz"

private:
    struct Entry {
        std::unique_ptr<ClientDataSet> dataSet;
        std::unique_ptr<DataSource> source;
    };
    Entry& entry(const QString& name);
    std::map<QString, Entry> entries_;
};

// All rows of a report dataset read through it, as the definitions' runner wants them.
ReportRows ReadAllRows(ClientDataSet& dataSet);

// 统计分析: a summary over its period, with the detail of the current row
// (明细资料, Enter or a double click) and a chart (分析图, Ctrl+G).
class TfrmComTjfx : public TfrmComJbzl {
    Q_OBJECT
public:
    TfrmComTjfx(const ReportDefinition& report, QWidget* parent = nullptr);

    const ReportDefinition& Report;
    Conditions Period;
    QLabel* labTj;
    QAction* aMx;
    QAction* aFxt;
    QWidget* pnlFxt;

    void OpenDataSet() override;
    void SetButton() override;
    void FormShow() override;
    // The list's print under the condition line, or the chart when it is shown.
    PrintSource PrintSourceOf(TDBGrid* grid) const override;
    virtual void aMxExecute();
    virtual void aFxtExecute();
    // Reopens the window on other conditions.
    void Reopen(const Conditions& conditions);
    // The menu command ran again while the window was open: the conditions
    // its condition window gave now, when they differ.
    Q_INVOKABLE void ConditionsChanged();

    // Shows the detail window modally (a test answers it instead).
    virtual int ExecDetail(QDialog& detail);
    // 统计 of a report whose columns take their titles from the conditions
    // (the ageing buckets): the window "资料统计" with each column's title,
    // sum and share; otherwise the list window's.
    void aTotalExecute() override;
    // Shows 资料统计 modally (a test reads it instead).
    virtual int ExecTotals(QDialog& box);

private:
    void buildChart();
    QChartView* chartView_ = nullptr;
};

// 明细: a modal window over one subject and period, with the sums of its
// value labels under the grid and the document of the current row (查看单据).
class TfrmComMx : public QDialog {
    Q_OBJECT
public:
    TfrmComMx(const ReportDefinition& report, const Conditions& conditions, QWidget* parent = nullptr);
    ~TfrmComMx() override;

    const ReportDefinition& Report;
    Conditions Period;
    QLabel* Label1;
    TDBGrid* DBGrid1;
    ClientDataSet* MainDataSet;
    QAction* aPreview;
    QAction* aPrint;
    QAction* aSetColumn;
    QAction* aSetSort;
    QAction* aSearch;
    QAction* aAll;
    QAction* aCalendar;
    QAction* aCalculator;
    QAction* aExit;
    QAction* aDj = nullptr; // detail windows of documents

    // Re-reads the rows, the heading and the totals.
    void OpenData();
    void SetButton();
    virtual void aDjExecute();
    virtual void aSearchExecute();
    virtual void aAllExecute();
    virtual void aSetColumnExecute();
    virtual void aSetSortExecute();
    // What 打印 and 打印预览 print: the caption, the heading, the columns as
    // the user arranged them with every row, and the value labels.
    PrintSource PrintSourceOf() const;
    // Shows the query window modally (a test answers it instead).
    virtual int ExecQueryWindow(class TfrmFilter& window);
    // The value labels as shown ("销售金额合计:" → "10.00").
    QList<QPair<QString, QString>> ValueLabels() const;
    // The heading labels as shown.
    QList<QPair<QString, QString>> Heading() const { return heading_; }

    // Closing offers the changed column layout and closes the dataset.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addTotals(const ReportRows& rows);
    void print(bool preview);
    void computeBalances(const ReportRunner& runner, const ReportRows& rows);
    QString columnFile() const;
    bool personalLayout() const;
    QList<QPair<QString, QString>> heading_;
    QList<QLabel*> headingLabels_;
    QList<QLabel*> totalLabels_;
    QFrame* totals_ = nullptr;
    QGridLayout* headingRow_ = nullptr;
    QHash<QString, QList<double>> balances_; // a row's running balances by its key
    QHash<QString, QString> balanceLabels_;  // 期初余额 and 期末余额 as opened
    bool shown_ = false;
    bool closed_ = false;
};

// The caption with two blanks after every character ("客  户  销  售  明  细  表").
QString SpacedTitle(const QString& caption);

// Puts the report windows into the catalogue the main window opens by name.
void RegisterReportWindows();

} // namespace reports
} // namespace sylvar::client
