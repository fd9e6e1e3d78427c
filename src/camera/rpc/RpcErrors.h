#ifndef KELOMIRA_CAMERA_RPC_ERRORS_H
#define KELOMIRA_CAMERA_RPC_ERRORS_H

namespace kelomira::camera {

// JSON-RPC error codes the camera answers with (docs/protocol.md, section 3).
enum RpcErrorCode : int {
    RpcInvalidRequest = 0x10010001,  // body is not a JSON object, or method/object malformed
    RpcInvalidParams = 0x10010002,
    RpcInternalError = 0x10010003,
    RpcUnknownObject = 0x10010004,  // no object id, or not the one the service's factory handed out
    RpcInjectedFault = 0x10020001,  // default of a scenario's error fault
    RpcDeviceFailure = 0x10030001,  // a bridge's camera failed or answered what cannot be used
    RpcUnknownMethod = 0x1007FFFF,
};

}  // namespace kelomira::camera

#endif
