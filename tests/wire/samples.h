/*
 * Builds fixed lists of requests and results for the tests to share; results carry no ids, so the
 * tests attach those when they wrap each result in a Response. everyKindOfValue feeds both the
 * parameters of an open request and a row of a fetch result, so each value kind is tested in both
 * directions. The definitions are inline so that more than one test file can include this header.
 */
#pragma once
// Sample messages that cover every operation and every kind of value; the codec
// tests round-trip them and the fuzz test mutates their frames.

#include "wire/messages.h"

#include <QDate>

#include <cmath>

namespace sylvar::wire::test {

// One value of each kind, as rows and parameters carry them.
inline QVariantList everyKindOfValue() {
    // There are eight kinds: null, integer, a whole-valued real, a fractional real, non-Latin
    // text, boolean, date, and bytes. The byte array is given an explicit length of 2 because it
    // starts with a NUL byte.
    return {QVariant(), QVariant(qint64(42)), QVariant(1.0), QVariant(-0.5), QVariant(QStringLiteral("螺丝 M6")),
            QVariant(true), QVariant(QDate(2024, 2, 29)), QVariant(QByteArray("\x00\xff", 2))};
}

inline QList<Request> sampleRequests() {
    // Named parameters, used by request 7 so that a map and not only a list of params is covered.
    QVariantMap named{{QStringLiteral("rq1"), QDate(2024, 1, 1)}, {QStringLiteral("khid"), qint64(7)}};
    // An insert has no old values and a delete has no new values, which matches the rules the
    // decoder enforces for apply rows.
    RowChange insert{RowKind::Insert, {}, {{QStringLiteral("ID"), qint64(12)}, {QStringLiteral("JE"), 99.5}}};
    RowChange modify{RowKind::Modify,
                     {{QStringLiteral("ID"), qint64(3)}, {QStringLiteral("BZ"), QStringLiteral("旧")}},
                     {{QStringLiteral("BZ"), QVariant()}}}; // set to null, not untouched
    RowChange remove{RowKind::Delete, {{QStringLiteral("ID"), qint64(4)}}, {}};
    // Ids run from 1 to 18 with no repeats. The list covers both services, sql left out via
    // nullopt and via an empty QString, params as a list and as a map, several packet sizes
    // including kAllRows, an empty apply with kAnyErrors, and restore bytes whose explicit length
    // keeps a trailing NUL.
    return {
        {1, HelloRequest{kProtocolVersion, QStringLiteral("sylvar-cli 0.1")}},
        {2, ListUsersRequest{}},
        {3, SignInRequest{QStringLiteral("SYS"), QString(), QStringLiteral("WS-01")}},
        {4, ChangePasswordRequest{QStringLiteral("old"), QStringLiteral("新密码")}},
        {5, OpenRequest{Service::Datas, QStringLiteral("pKh"), std::nullopt, QVariantList(), 50, {}}},
        {6, OpenRequest{Service::Report, QStringLiteral("pBbKhXsHz"), QStringLiteral("select * from KH where ID=?"),
                        everyKindOfValue(), kAllRows, {}}},
        {7, OpenRequest{Service::Datas, QStringLiteral("pTmp"), QStringLiteral("select 1"), named, 0, {}}},
        {8, OpenRequest{Service::Datas, QStringLiteral("pTmp"), QString(), QVariantMap(), 5, QStringLiteral("QtkcbdHpHelp")}},
        {9, FetchRequest{77, 50}},
        {10, CloseCursorRequest{77}},
        {11, ExecuteRequest{QStringLiteral("pTmp"), QStringLiteral("update HP set JJ=? where ID=?"),
                            QVariantList{2.5, qint64(3)}}},
        {12, ApplyRequest{{Batch{QStringLiteral("pCgshzb"), {insert, modify}},
                           Batch{QStringLiteral("pCgsh"), {remove}}},
                          0}},
        {13, ApplyRequest{{}, kAnyErrors}},
        {14, SetFilterRequest{Service::Report, QStringLiteral("Kh"), QStringLiteral("BH > 'A' AND ZT = 0"), {}}},
        {15, SetFilterRequest{Service::Datas, QStringLiteral("Kh"), QString(), QStringLiteral("KhHelp")}},
        {16, CommandLogRequest{}},
        {17, BackupReadRequest{0, 65536}},
        {18, RestoreWriteRequest{5, QByteArray("SQLite format 3\0", 16), true}},
    };
}

inline QList<Result> sampleResults() {
    // Each listed ColumnType appears once, and only the text column has a width.
    const QList<Column> columns{
        {QStringLiteral("ID"), ColumnType::Integer, std::nullopt, true},
        {QStringLiteral("XH"), ColumnType::SmallInt, std::nullopt, false},
        {QStringLiteral("JE"), ColumnType::Float, std::nullopt, false},
        {QStringLiteral("MC"), ColumnType::Text, 40, false},
        {QStringLiteral("ZT"), ColumnType::Boolean, std::nullopt, false},
        {QStringLiteral("RQ"), ColumnType::Date, std::nullopt, false},
        {QStringLiteral("BZ"), ColumnType::Memo, std::nullopt, false},
        {QStringLiteral("aX"), ColumnType::Unknown, std::nullopt, true},
    };
    // One value per column, eight in all, so the rows pass the decoder's row-length check against
    // these columns.
    const Row row{qint64(1), qint64(2), 1.0, QStringLiteral("华东"), false, QDate(1999, 12, 31), QVariant(),
                  QByteArray("x")};
    // The open results keep the cursor rule: cursor 0 whenever eof is true and a nonzero cursor
    // whenever it is false. Empty lists, the value -1 and non-Latin text also each appear at least
    // once.
    return {
        HelloResult{QStringLiteral("SylvarS 0.1"), kProtocolVersion},
        ListUsersResult{{QStringLiteral("SYS"), QStringLiteral("张三")}},
        ListUsersResult{{}},
        SignInResult{1, QStringLiteral("SYS"), QStringLiteral("管理员"), QStringLiteral("系统管理员")},
        ChangePasswordResult{},
        OpenResult{0, columns, {row, row}, true},
        OpenResult{9, columns, {row}, false},
        OpenResult{0, {}, {}, true},
        FetchResult{{everyKindOfValue(), {}}, false},
        FetchResult{{}, true},
        CloseCursorResult{},
        ExecuteResult{3},
        ExecuteResult{-1},
        ApplyResult{0, {}, {}},
        ApplyResult{2, {{0, 1, QStringLiteral("违反唯一约束")}, {1, 0, QStringLiteral("locked")}}, {}},
        // a header saved under the next ID and number, its line following it
        ApplyResult{0,
                    {},
                    {{0, 0, QStringLiteral("ID"), qint64(8)},
                     {0, 0, QStringLiteral("DJBH"), QStringLiteral("CS2603150002")},
                     {1, 0, QStringLiteral("ZBID"), qint64(8)}}},
        SetFilterResult{},
        CommandLogResult{QStringLiteral("SELECT * FROM KH\n\n")},
        BackupReadResult{4, 8192, QByteArray(100, 'x'), false},
        BackupReadResult{0, 0, QByteArray(), true},
        RestoreWriteResult{0},
    };
}

} // namespace sylvar::wire::test
