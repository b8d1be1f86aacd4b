#include "DatabaseSession/DownloadQueueSession.h"

#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/RowColumns.h"

namespace visitorserver {

namespace {

const RowColumnMap<DownloadQueueRow> kQueueColumns("DownloadQueue", {
    {"ItemKey", &DownloadQueueRow::ItemKey},
    {"VisitorRecordID", &DownloadQueueRow::VisitorRecordID},
    {"Command", &DownloadQueueRow::Command},
    {"DeviceGuid", &DownloadQueueRow::DeviceGuid},
});

}  // namespace

bool DownloadQueueSession::insert(const DownloadQueueRow& row)
{
    return kQueueColumns.insert(database(), row);
}

bool DownloadQueueSession::remove(const std::string& itemKey)
{
    return database().execute("DELETE FROM DownloadQueue WHERE ItemKey = ?", {itemKey});
}

bool DownloadQueueSession::queryAll(std::vector<DownloadQueueRow>& rows)
{
    return kQueueColumns.select(database(), "SELECT ItemKey, VisitorRecordID, Command, DeviceGuid FROM DownloadQueue ORDER BY Seq", {},
                           rows);
}

}  // namespace visitorserver
