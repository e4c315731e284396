#pragma once

// What a rule needs of the live control of its field: switching the caption and re-reading the element.
// The form field controls implement it; rules never reach a control any other way.
class ValidatorTarget
{
public:
    virtual ~ValidatorTarget() = default;
    virtual void updateLabel(bool valid) = 0;
    virtual void update() = 0;
};
