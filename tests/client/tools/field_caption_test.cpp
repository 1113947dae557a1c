// The caption a grid column takes from its field, before and after the
// dataset has opened.

#include "client/tools/dbgrid.h"
#include "store/documents.h"
#include "tests/client/data/fixture.h"

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

using FieldCaptionTest = ClientTest;

QString lineDataSetOf(sylvar::store::LineAmount amount) {
    for (const sylvar::store::DocumentKind& k : sylvar::store::documentKinds()) {
        if (k.lineAmount == amount)
            return k.lineDataSet();
    }
    return {};
}

TEST_F(FieldCaptionTest, AClosedDataSetNamesAFieldAsItWillLabelIt) {
    const QString revalued = lineDataSetOf(sylvar::store::LineAmount::Revalued);
    const QString costed = lineDataSetOf(sylvar::store::LineAmount::Costed);
    ASSERT_FALSE(revalued.isEmpty());
    ASSERT_FALSE(costed.isEmpty());
    const struct {
        QString dataSet;
        const char* field;
        const char* caption;
    } cases[] = {
        {QStringLiteral("Hp"), "PM", "品名规格"},
        {QStringLiteral("Kh"), "qmje", "应收金额"},  // letter case does not matter
        {QStringLiteral("Gys"), "QMJE", "应付金额"}, // the table's own caption
        {QStringLiteral("HpCkXx"), "MC", "名称"},    // the first of its tables that has the column
        {QStringLiteral("HpCkXx"), "JCS", "结存数"},
        {costed, "cJE", "金额"}, // an added field
        {revalued, "cJE", "调价金额"},
        {QStringLiteral("Hp"), "aZKCL", "aZKCL"}, // joined by the list query: no caption of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataSet.toStdString() + "." + c.field);
        ASSERT_FALSE(ds(c.dataSet).Active());
        EXPECT_EQ(FieldCaption(ds(c.dataSet), QString::fromLatin1(c.field)), QString::fromUtf8(c.caption));
    }
}

TEST_F(FieldCaptionTest, BeforeOpeningEveryFieldIsNamedAsTheOpenDataSetLabelsIt) {
    const struct {
        QString dataSet;
        const char* sql;
    } cases[] = {
        {QStringLiteral("Hp"),
         "select H.*, (select sum(JCS) from HPKC where HPID = H.ID) as aZKCL from HP H"},
        {QStringLiteral("Kh"), "select K.*, D.MC as aDQMC from KH K left join DQ D on K.DQID = D.ID"},
        {QStringLiteral("Yg"), "select * from YG"},
        {QStringLiteral("HpCkXx"), ""},
        {lineDataSetOf(sylvar::store::LineAmount::Revalued), ""},
        {lineDataSetOf(sylvar::store::LineAmount::Priced), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataSet.toStdString());
        ClientDataSet& d = ds(c.dataSet);
        d.Close();
        d.CommandText = QString::fromUtf8(c.sql);
        d.Open();
        QStringList names;
        for (int i = 0; i < d.FieldCount(); ++i)
            names.append(d.FieldAt(i).FieldName());
        d.Close();
        ASSERT_FALSE(names.isEmpty());
        QStringList closed;
        for (const QString& name : names)
            closed.append(FieldCaption(d, name));
        d.Open();
        for (qsizetype i = 0; i < names.size(); ++i)
            EXPECT_EQ(closed[i], d.FieldByName(names[i]).DisplayLabel) << names[i].toStdString();
        d.Close();
    }
}

} // namespace
