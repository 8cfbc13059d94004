/*
 * Turns an address search scope into fixed text; a scope other than service gives the billing
 * text.
 */
#include "jobs/job.h"

using namespace Qt::StringLiterals;

namespace tolvane {

QString jobAddressSearchScopeText(JobAddressSearchScope scope) {
    return scope == JobAddressSearchScope::service ? u"JobAddressSearchScope.service"_s
                                                   : u"JobAddressSearchScope.billing"_s;
}

} // namespace tolvane
