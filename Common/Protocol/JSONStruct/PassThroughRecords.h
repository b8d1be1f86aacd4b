#pragma once
// Device pass-through: the requests the service hands to the communication layer for an
// access-control device or a visitor terminal, and the replies it reads back.
//
// A batch applies one device command to a list of items (persons, cards, faces) over one or more
// exchanges that share the batch "guid"; a single command sends one input text and gets one
// output text. The requests carry a name: a credential batch's condition travels as the text of
// a CredCfgCond under its root key "CredCfgCond".

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// One item of a batch; its result carries the same "id".
struct BatchSendData : IInboundData {
    std::string id;
    std::string inBuffer;               // the item's body as JSON text
    std::string inBufferEncoding = "raw";

    const char* name() const override { return "batchSendData"; }
    VS_JSON_RECORD(BatchSendData,
                   VS_FIELD("id", id),
                   VS_FIELD("inBuffer", inBuffer),
                   VS_FIELD("inBufferEncoding", inBufferEncoding))
};

// The condition of a credential batch, sent as text in "condBuffer".
struct CredCfgCond : IInboundData {
    int32_t totalNum = 0;          // items in the batch
    std::string enableCardReader;  // card reader numbers joined by ","

    const char* name() const override { return "CredCfgCond"; }
    VS_JSON_RECORD(CredCfgCond,
                   VS_FIELD("totalNum", totalNum),
                   VS_FIELD("enableCardReader", enableCardReader))
};

// One exchange of a batch with one device. "guid" is empty in the first request and the reply's
// batch "guid" in every later one.
struct BatchPassThroughReq : IInboundData {
    std::string guid;
    std::string flagGuid;
    bool cancel = false;           // abandons the batch named by guid
    bool getPreviousData = false;  // asks again for the previous exchange's results
    int32_t command = 0;           // the device command number
    bool hasNext = false;
    std::string condBuffer;
    std::string condBufferEncoding = "raw";
    int32_t maxResultNum = 0;
    std::vector<BatchSendData> batchSendDataList;

    const char* name() const override { return "batchPassThroughReq"; }
    VS_JSON_RECORD(BatchPassThroughReq,
                   VS_FIELD("guid", guid),
                   VS_FIELD("flagGuid", flagGuid),
                   VS_FIELD("cancel", cancel),
                   VS_FIELD("getPreviousData", getPreviousData),
                   VS_FIELD("command", command),
                   VS_FIELD("hasNext", hasNext),
                   VS_FIELD("condBuffer", condBuffer),
                   VS_FIELD("condBufferEncoding", condBufferEncoding),
                   VS_FIELD("maxResultNum", maxResultNum),
                   VS_FIELD("batchSendDataList", batchSendDataList))
};

// The result of one item: "code" is an error code's text form, "0-0" for success.
struct BatchReturnData : IReturnData {
    std::string id;
    std::string code = "0-0";
    std::string outBuffer;
    std::string outBufferEncoding;
    std::string statusBuffer;
    std::string statusBufferEncoding;

    VS_JSON_RECORD(BatchReturnData,
                   VS_FIELD("id", id),
                   VS_FIELD("code", code),
                   VS_FIELD("outBuffer", outBuffer),
                   VS_FIELD("outBufferEncoding", outBufferEncoding),
                   VS_FIELD("statusBuffer", statusBuffer),
                   VS_FIELD("statusBufferEncoding", statusBufferEncoding))
};

struct BatchPassThroughRsp : IReturnData {
    std::string guid;       // the batch id that later requests carry
    bool isFinish = false;  // until true the caller sends follow-up requests
    std::vector<BatchReturnData> batchReturnDataList;

    VS_JSON_RECORD(BatchPassThroughRsp,
                   VS_FIELD("guid", guid),
                   VS_FIELD("isFinish", isFinish),
                   VS_FIELD("batchReturnDataList", batchReturnDataList))
};

struct BatchPassThroughRspData : IReturnData {
    BatchPassThroughRsp batchPassThroughRsp;

    VS_JSON_RECORD(BatchPassThroughRspData,
                   VS_FIELD("batchPassThroughRsp", batchPassThroughRsp))
};

// A single command with one input text.
struct DagPassThroughReq : IInboundData {
    int32_t command = 0;
    std::string condBuffer;
    std::string inBuffer;

    const char* name() const override { return "dagPassThroughReq"; }
    VS_JSON_RECORD(DagPassThroughReq,
                   VS_FIELD("command", command),
                   VS_FIELD("condBuffer", condBuffer),
                   VS_FIELD("inBuffer", inBuffer))
};

struct DagPassThroughRsp : IReturnData {
    std::string outBuffer;  // the device's answer
    std::string statusBuffer;

    VS_JSON_RECORD(DagPassThroughRsp,
                   VS_FIELD("outBuffer", outBuffer),
                   VS_FIELD("statusBuffer", statusBuffer))
};

struct DagPassThroughRspData : IReturnData {
    DagPassThroughRsp dagPassThroughRsp;

    VS_JSON_RECORD(DagPassThroughRspData, VS_FIELD("dagPassThroughRsp", dagPassThroughRsp))
};

}  // namespace protocol
