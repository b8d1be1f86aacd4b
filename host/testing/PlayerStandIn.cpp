// The stand-in for the suite's player, which the log viewer starts for a video clip with the
// arguments <language> 0 <clip path>. It plays nothing: it records how it was started, as one line
// {"program": argv[0], "arguments": [argv[1], ...]} appended to the file that VS_PLAYER_RECORD
// names, or else written to standard output, and ends with status 0.
#include <cstdio>
#include <cstdlib>

#include <cjson/cJSON.h>

int main(int argc, char** argv)
{
    cJSON* root = cJSON_CreateObject();
    cJSON_AddStringToObject(root, "program", argc > 0 ? argv[0] : "");
    cJSON* arguments = cJSON_AddArrayToObject(root, "arguments");
    for (int i = 1; i < argc; ++i) {
        cJSON_AddItemToArray(arguments, cJSON_CreateString(argv[i]));
    }
    char* line = cJSON_PrintUnformatted(root);
    cJSON_Delete(root);
    if (line == nullptr) {
        return 1;
    }
    const char* recordPath = std::getenv("VS_PLAYER_RECORD");
    FILE* out = recordPath != nullptr && recordPath[0] != '\0' ? std::fopen(recordPath, "a") : stdout;
    int status = 1;
    if (out != nullptr) {
        const bool written = std::fprintf(out, "%s\n", line) >= 0;
        status = (out == stdout ? std::fflush(out) : std::fclose(out)) == 0 && written ? 0 : 1;
    }
    cJSON_free(line);
    return status;
}
