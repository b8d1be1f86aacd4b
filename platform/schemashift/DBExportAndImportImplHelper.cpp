#include "schemashift/DBExportAndImportImplHelper.h"

#include <filesystem>

#include "osl/OslFile.h"
#include "schemashift/internal/DatabaseFiles.h"
#include "schemashift/internal/FolderCheck.h"

namespace SchemaShift {

namespace {

namespace fs = std::filesystem;

bool isFolderBelow(const std::string& folder)
{
    return folder.empty() || internal::isPlainName(folder);
}

}  // namespace

bool CDBExportAndImportImplHelper::copyFiles(std::string& msg, const DBImplHelperParams& params)
{
    msg.clear();
    if (!internal::isAbsoluteDirectory(params.sourcePath) || !isFolderBelow(params.sourceFolder)) {
        msg = "the source folder [" + params.sourcePath + "] does not exist";
        return false;
    }
    if (!internal::isAbsoluteDirectory(params.destPath) || !isFolderBelow(params.destFolder)) {
        msg = "the target folder [" + params.destPath + "] does not exist";
        return false;
    }
    const fs::path source = fs::path(params.sourcePath) / params.sourceFolder;
    const fs::path dest = fs::path(params.destPath) / params.destFolder;
    std::error_code error;
    if (!fs::is_directory(source, error)) {
        msg = "the source folder [" + source.string() + "] does not exist";
        return false;
    }
    if (!fs::is_directory(dest, error) && OSL_MakeDir(dest.c_str()) != 0) {
        msg = "cannot make the folder [" + dest.string() + "]: " + internal::systemErrorText(OSL_GetSystemLastError());
        return false;
    }
    for (const std::string& name : params.dbNames) {
        if (!internal::isPlainName(name)) {
            msg = "[" + name + "] is not a file name";
            return false;
        }
        if (!internal::copyWithCompanions(source / name, dest / name, msg)) {
            return false;
        }
    }
    return true;
}

}  // namespace SchemaShift
