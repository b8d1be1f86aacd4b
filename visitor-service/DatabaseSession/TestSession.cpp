#include "DatabaseSession/TestSession.h"

#include "DatabaseSession/DatabaseConn.h"

namespace visitorserver {

bool TestSession::insert(const std::string& text)
{
    return Keel::CSingleton<CDatabaseConn>::Instance().execute("INSERT INTO Test (Name) VALUES (?)", {text});
}

}  // namespace visitorserver
