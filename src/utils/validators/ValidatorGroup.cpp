#include "utils/validators/ValidatorGroup.h"

#include "utils/validators/FieldValidator.h"
#include "utils/validators/ParentHelperValidator.h"
#include "utils/validators/ValidatorTarget.h"

ValidatorResult ValidatorGroup::validate() const
{
    ValidatorResult r;
    r.sourceName = sourceName;
    r.sourcePageIndex = sourcePageIndex;
    r.sourcePageName = sourcePageName;

    // A group without a parent field always applies; one that no option of its parent names never does (an
    // empty value must not match the unset index).
    const bool applies = !parentSource || (!parentOptionIndex.isEmpty() &&
                                           Xml::childText(parentSource.node(), "value") == parentOptionIndex);
    if (!applies) {
        r.valid = true;
    } else {
        bool members = false;
        for (const FieldValidator *v : validators) {
            if (!v || dynamic_cast<const ParentHelperValidator *>(v))
                continue;
            members = true;
            // Every member is asked, without an early stop.
            const auto m = v->validate();
            if (m && m->valid)
                r.valid = true;
        }
        if (!members)
            r.valid = true;
    }
    for (FieldValidator *v : validators) {
        if (v && v->field)
            v->field->updateLabel(r.valid);
    }
    return r;
}
