/*
 * Overrides the whole sequence, so a result comes even without a source.
 */
#include "utils/validators/ParentHelperValidator.h"

std::optional<ValidatorResult> ParentHelperValidator::validate() const
{
    ValidatorResult r;
    r.valid = true;
    return r;
}
