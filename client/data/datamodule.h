#pragma once
// TData, the client's single data module: the two connections to the server
// (the main data service and the report service), one client dataset with a
// data source per provider, the scratch dataset pool, sign-in, identifier
// assignment, calculated fields, text handlers and the refused-row handler.

#include "client/data/dataset.h"
#include "wire/connection.h"
#include "wire/errors.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace sylvar::client {

// Where the server listens: "System/Server.ini" beside the client program,
// section [Server], keys Host and Port.
struct ServerAddress {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 6120;
};
ServerAddress ReadServerAddress(const QString& programDir);
// Whether the host names this computer (loopback, its name or one of its addresses).
bool IsThisMachine(const QString& host);
// Starts SylvarS from the folder, detached, on the given port; false when it cannot start.
bool StartLocalServer(const QString& programDir, quint16 port);

struct DataModuleOptions {
    ServerAddress address;
    QString programDir; // where the server program is looked for
    // Starts the server when it is on this machine and does not answer; empty:
    // StartLocalServer from programDir.
    std::function<bool(const ServerAddress&)> startServer;
    std::chrono::milliseconds startWait = std::chrono::seconds(8); // for a started server to answer
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(60);

    // The settings of the client program beside which it runs.
    static DataModuleOptions FromProgramFolder(const QString& programDir);
};

class TData {
public:
    using ConnectFailed = std::function<void(const wire::WireError&)>;

    // Connects Cn and then CnBb; a failure raises wire::WireError to the caller.
    explicit TData(DataModuleOptions options);
    // For start-up: the module is created even when the server cannot be
    // reached; the failure goes to `connectFailed` once the module is ready,
    // and listing the users or signing in connects again later.
    TData(DataModuleOptions options, const ConnectFailed& connectFailed);
    ~TData();
    TData(const TData&) = delete;
    TData& operator=(const TData&) = delete;

    // The one instance of the run.
    static TData& Instance();
    static bool Exists();

    wire::Connection& Cn() { return *cn_; }
    wire::Connection& CnBb() { return *cnBb_; }

    // ---- Login: passwords are checked by the server only. These are the calls
    // a new session makes, so when a connection is down (the server was not
    // up at start-up, or went away) they connect again first; a connection
    // lost after signing in stays lost for everything else, since the
    // server's session and its sign-in went with it.
    QStringList UserCodes();
    wire::SignInResult SignIn(const QString& code, const QString& password, const QString& computerName);
    void ChangePassword(const QString& oldPassword, const QString& newPassword);
    // Narrows every later result of a provider's dataset ("Kh" for pKh) on the
    // server ("" turns it off), for the client dataset `scope` only; without a
    // scope, for the client dataset of that name (the list's own).
    void SetFilter(const QString& dataSet, const QString& expression, wire::Service service = wire::Service::Datas,
                   const QString& scope = QString());

    // ---- Datasets and data sources by name ("Kh", "sKh").
    ClientDataSet& DataSet(const QString& name);
    ClientDataSet* FindDataSet(const QString& name);
    DataSource& Source(const QString& name);
    QStringList DataSetNames() const;
    // A dataset of the named one's design with rows of its own: provider,
    // catalogue tables, key, line number, added and calculated fields, the
    // settings of its fields and the events this module gives it, as set up
    // before any window borrowed it; closed, without a command. For a window
    // that must leave the shared dataset's rows alone (a document viewed from
    // a report while its list is open). It goes by `copyName`, so the filters
    // the server keeps for the shared dataset do not narrow it.
    std::unique_ptr<ClientDataSet> CopyDataSet(const QString& name, const QString& copyName);

    // A closed scratch dataset on pTmp; the pool grows only when all are open.
    ClientDataSet& ScratchDataSet();
    int ScratchPoolSize() const { return int(pool_.size()); }

    // When the dataset is inserting: its ID := the table's largest positive ID + 1 (1 for none).
    void SetID(ClientDataSet& dataSet);
    // For each refused row: the server's message with the retry question.
    ReconcileAction ReconcileError(ClientDataSet& dataSet, const ReconcileErrorInfo& error);

private:
    // A dataset's settings and events as this module made them.
    struct Design {
        QString provider;
        int packetRecords = 50;
        bool readOnly = false;
        bool autoCalcFields = true;
        QStringList catalogueTables;
        QStringList keyFields;
        QString numberField;
        QList<FieldDefinition> addedFields;
        std::function<void(ClientDataSet&)> setupFields;
        DataSetEvents events;
    };
    struct Entry {
        std::unique_ptr<ClientDataSet> dataSet;
        std::unique_ptr<DataSource> source;
        Design design;
    };
    // startServer: a local server that does not answer is started once, at creation.
    void connectService(wire::Connection& connection, bool startServer);
    void reconnect();
    ClientDataSet& add(const QString& name, const QString& provider, const QStringList& catalogue = {});
    void setUpDataSets();
    void openIfClosed(const QString& name);

    DataModuleOptions options_;
    std::unique_ptr<wire::Connection> cn_;
    std::unique_ptr<wire::Connection> cnBb_;
    std::vector<Entry> dataSets_;
    std::vector<std::unique_ptr<ClientDataSet>> pool_;
};

// ---- Text handlers (a field shows the text; editing keeps the stored value).
// The dataset name a user's settings of a field are kept under (AppSelect,
// AppDate): a picker's copy of a master list ("KhHelp") keeps them under its
// list's name ("Kh"), so a field offers the same lists wherever its dialog
// opens. Any other name stands as it is.
QString SettingsDataSetName(const QString& dataSetName);

QString ConverHphsff(Field& field, bool displayText);
QString NSLGetText(Field& field, bool displayText);
QString ZhYHLGetText(Field& field, bool displayText);
QString SrzclbSRLGetText(Field& field, bool displayText);
QString QtkcbdlxRKLGetText(Field& field, bool displayText);
QString QtkcbdlxTHBZGetText(Field& field, bool displayText);
QString YgJSFFGetText(Field& field, bool displayText);
QString AppMenumCaptionGetText(Field& field, bool displayText);

} // namespace sylvar::client
