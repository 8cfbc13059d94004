/*
 * Answers the context's origin node question through the free function, using the open connection.
 */
#include "storage/repository_context.h"
#include "storage/origin_node.h"

namespace tolvane {

QString RepositoryContext::originNodeId() {
    return tolvane::originNodeId(connection());
}

} // namespace tolvane
