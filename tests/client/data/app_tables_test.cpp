// The application tables behind their functions where the functions decide
// something: the value a date field starts with by the kind of its default,
// which defaults remember a saved date, and the order of the most-used list.

#include "fixture.h"

#include "client/data/app_tables.h"

namespace sylvar::client::testing {
namespace {

class AppTablesTest : public ClientTest {};

TEST_F(AppTablesTest, ADateDefaultFollowsItsKindAndOnlyKindTwoRemembersTheSavedDate) {
    exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                        "values (7, 'Cgshzb', 'RQ', #2026-01-01#, 0)"));
    exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                        "values (7, 'Cgshzb', 'JHRQ', #2000-01-01#, 1)"));
    exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                        "values (7, 'Cgshzb', 'FKRQ', #2026-02-02#, 2)"));
    // Another user's default of the same field is not this user's.
    exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                        "values (8, 'Cgshzb', 'SHRQ', #2026-04-04#, 2)"));
    const QDate today = QDate::currentDate();
    struct Case {
        const char* field;
        std::optional<QDate> before; // what a new row starts with
        std::optional<QDate> after;  // the same once 2026-03-05 was saved in every field
    };
    const Case cases[] = {
        {"RQ", QDate(2026, 1, 1), QDate(2026, 1, 1)},   // kind 0: a fixed date
        {"JHRQ", today, today},                         // kind 1: today
        {"FKRQ", QDate(2026, 2, 2), QDate(2026, 3, 5)}, // kind 2: the last date saved
        {"SHRQ", std::nullopt, std::nullopt},           // no default of this user
    };
    const QString dataSet = QStringLiteral("Cgshzb");
    auto defaultOf = [&](const char* field) -> std::optional<QDate> {
        const std::optional<QVariant> v = DefaultDate(7, dataSet, QString::fromLatin1(field));
        return v ? std::optional<QDate>(v->toDate()) : std::nullopt;
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultOf(c.field), c.before) << c.field;
    for (const Case& c : cases)
        RememberDate(7, dataSet, QString::fromLatin1(c.field), QDate(2026, 3, 5));
    for (const Case& c : cases)
        EXPECT_EQ(defaultOf(c.field), c.after) << c.field;
    EXPECT_EQ(DefaultDate(8, dataSet, QStringLiteral("SHRQ"))->toDate(), QDate(2026, 4, 4));
}

TEST_F(AppTablesTest, TheMostUsedCommandsComeMostChosenFirstAndEqualCountsByName) {
    for (const char* command : {"mnuXskd", "mnuKh", "mnuXskd", "mnuCgsh", "mnuXskd"})
        CountCommandUse(7, QString::fromLatin1(command));
    for (int i = 0; i < 5; ++i)
        CountCommandUse(8, QStringLiteral("mnuDq"));
    EXPECT_EQ(MostUsedCommands(7),
              (QStringList{QStringLiteral("mnuXskd"), QStringLiteral("mnuCgsh"), QStringLiteral("mnuKh")}));
    // One row per user and command, counting.
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from AppInCommonUse where uID = 7")).toInt(), 3);
    EXPECT_EQ(QueryScalar(QStringLiteral("select UseCount from AppInCommonUse where uID = 7 and mName = 'mnuXskd'"))
                  .toInt(),
              3);
    EXPECT_EQ(MostUsedCommands(8), QStringList{QStringLiteral("mnuDq")});
    EXPECT_TRUE(MostUsedCommands(9).isEmpty());
}

} // namespace
} // namespace sylvar::client::testing
