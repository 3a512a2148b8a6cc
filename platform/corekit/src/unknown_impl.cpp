/*
 * Defines the constructor and destructor out of line, both defaulted.
 */
#include "corekit/unknown_impl.h"

namespace corekit {

CZeqUnknownImpl::CZeqUnknownImpl() = default;
CZeqUnknownImpl::~CZeqUnknownImpl() = default;

} // namespace corekit
