<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CLocalLogWidgetClass</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>User Name</translation>
    </message>
    <message>
        <source>LogType</source>
        <translation>Log Type</translation>
    </message>
    <message>
        <source>SystemLog</source>
        <translation>System Log</translation>
    </message>
    <message>
        <source>OperationLog</source>
        <translation>Operation Log</translation>
    </message>
    <message>
        <source>LogBackups</source>
        <translation>Back Up Logs</translation>
    </message>
</context>
<context>
    <name>Log::CLocalLogWidget</name>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Processing</source>
        <translation>Processing...</translation>
    </message>
    <message>
        <source>NoLogToBackup</source>
        <translation>There are no logs to back up.</translation>
    </message>
    <message>
        <source>TheFormatIsNotSupported</source>
        <translation>The file format is not supported. Choose a file name that ends in .xml or .csv.</translation>
    </message>
    <message>
        <source>TheFileIsOpenedPleaseCloseItAndTryAgain</source>
        <translation>The file is open in another program. Close it and try again.</translation>
    </message>
    <message>
        <source>OpeningFileFailed</source>
        <translation>Opening the file failed.</translation>
    </message>
    <message>
        <source>BackupingSucceeded</source>
        <translation>The logs were backed up.</translation>
    </message>
    <message>
        <source>BackupFailed</source>
        <translation>The backup failed: no logs could be fetched.</translation>
    </message>
    <message>
        <source>UnknownError</source>
        <translation>Unknown error.</translation>
    </message>
    <message>
        <source>TheBackupFileCouldNotBeWritten</source>
        <translation>The backup file could not be written. An earlier file of that name is left as it was.</translation>
    </message>
    <message>
        <source>TheBackupFileCouldNotBeWrittenTheDiskIsFull</source>
        <translation>The backup file could not be written: the disk is full. An earlier file of that name is left as it was. Free some space or choose another disk, and back up again.</translation>
    </message>
    <message>
        <source>ThePageDoesNotExist</source>
        <translation>There is no page %1: the last page is %2.</translation>
    </message>
    <message>
        <source>TheSearchFailed</source>
        <translation>The search failed.</translation>
    </message>
    <message>
        <source>ThePageRequestFailed</source>
        <translation>The page could not be fetched.</translation>
    </message>
    <message>
        <source>TheFilterOrSortRequestFailed</source>
        <translation>The filter or sort could not be applied.</translation>
    </message>
    <message>
        <source>TheTableStillShowsThePreviousResult</source>
        <translation>The table still shows the previous result.</translation>
    </message>
    <message>
        <source>TheBackupTakesTheLastSearchsFilters</source>
        <translation>The backup takes the entries of the last search with its filters: narrow the search (time range, users, log kinds, column filters) and back up again.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>TheBackupWasCancelled</source>
        <translation>The backup was cancelled. No file was written. The log store may still be preparing it; a search can fail until it is done.</translation>
    </message>
    <message>
        <source>TheUserListCouldNotBeFetched</source>
        <translation>The user list could not be fetched.</translation>
    </message>
    <message>
        <source>TheUserBoxKeepsTheUsersShownBefore</source>
        <translation>The user box keeps the users it showed before.</translation>
    </message>
    <message>
        <source>TheUserBoxOffersAllUntilTheFrameworkSendsTheUserListAgain</source>
        <translation>The user box offers All until the framework sends the user list again.</translation>
    </message>
    <message>
        <source>TheFrameworkDidNotAnswerInTime</source>
        <translation>The log store did not answer in time. Try again later.</translation>
    </message>
    <message>
        <source>TheLogStoreDidNotAnswerInTime</source>
        <translation>The log store did not answer in time.</translation>
    </message>
    <message>
        <source>RequestError</source>
        <translation>The framework reported error %1.</translation>
    </message>
    <message>
        <source>TheConnectionToTheFrameworkIsLost</source>
        <translation>The connection to the framework is lost; restart the log viewer.</translation>
    </message>
    <message>
        <source>TheFolderCannotBeWritten</source>
        <translation>The folder %1 does not exist or cannot be written to. Choose another folder and back up again.</translation>
    </message>
</context>
<context>
    <name>CLogFilterWidgetClass</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
</context>
<context>
    <name>Log::CLogFilterWidget</name>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
</context>
<context>
    <name>CLoadLogFileClass</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>OpenFile</source>
        <translation>Open File</translation>
    </message>
</context>
<context>
    <name>Log::CLoadLogFile</name>
    <message>
        <source>OpenLogFile</source>
        <translation>Open Log File</translation>
    </message>
    <message>
        <source>LogFile</source>
        <translation>Log File</translation>
    </message>
    <message>
        <source>Processing</source>
        <translation>Processing...</translation>
    </message>
    <message>
        <source>LogFileFormatMismatch</source>
        <translation>The file is not a log backup.</translation>
    </message>
    <message>
        <source>ThePageDoesNotExist</source>
        <translation>There is no page %1: the last page is %2.</translation>
    </message>
    <message>
        <source>OpeningFileFailed</source>
        <translation>Opening the file failed.</translation>
    </message>
</context>
<context>
    <name>Log::CCSVLogController</name>
    <message>
        <source>PleaseSelectTheFileToImport</source>
        <translation>Select the file to open.</translation>
    </message>
    <message>
        <source>ReadingFileFailed</source>
        <translation>The file could not be read: it is damaged or not a log backup.</translation>
    </message>
</context>
<context>
    <name>Log::CCSVParser</name>
    <message>
        <source>Processing</source>
        <translation>Processing...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>UiLogBackup</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>FilePath</source>
        <translation>File Path</translation>
    </message>
</context>
<context>
    <name>Log::CLogBackup</name>
    <message>
        <source>BackupLog</source>
        <translation>Back Up Logs</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Back Up</translation>
    </message>
    <message>
        <source>SelectLogFileForBackup</source>
        <translation>Select the Backup File</translation>
    </message>
    <message>
        <source>FilePathCannotBeEmpty</source>
        <translation>The file path cannot be empty.</translation>
    </message>
    <message>
        <source>TheFilePathIsTooLong</source>
        <translation>The file path is too long.</translation>
    </message>
</context>
<context>
    <name>Log::CClientLogModel</name>
    <message>
        <source>OperationTime</source>
        <translation>Operation Time</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>User Name</translation>
    </message>
    <message>
        <source>LogType</source>
        <translation>Log Type</translation>
    </message>
    <message>
        <source>LogDescription</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>DeviceName</source>
        <translation>Device Name</translation>
    </message>
    <message>
        <source>DeviceType</source>
        <translation>Device Type</translation>
    </message>
    <message>
        <source>GroupName</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>ObjectName</source>
        <translation>Object Name</translation>
    </message>
    <message>
        <source>ObjectType</source>
        <translation>Object Type</translation>
    </message>
    <message>
        <source>DetailInfo</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Operation</translation>
    </message>
</context>
</TS>
