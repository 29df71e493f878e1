/*
 * Stores a call record as a dictionary and rebuilds it, with both directions using the same five
 * literal keys. A key renamed in ToValue must be renamed in FromValue too, or that text no longer
 * survives the round trip.
 */
#include "ui/web/DSWebParam.h"

platform::CValue DSWebParam::ToValue() const {
    platform::CValue v = platform::CValue::Dictionary();
    v.Set("formId", platform::CValue::Text(formId));
    v.Set("funcId", platform::CValue::Text(funcId));
    v.Set("callBackFun", platform::CValue::Text(callBackFun));
    v.Set("ardName", platform::CValue::Text(ardName));
    v.Set("argsAsString", platform::CValue::Text(argsAsString));
    return v;
}

DSWebParam DSWebParam::FromValue(const platform::CValue& v) {
    DSWebParam p;
    p.formId = v.Get("formId").AsText();
    p.funcId = v.Get("funcId").AsText();
    p.callBackFun = v.Get("callBackFun").AsText();
    p.ardName = v.Get("ardName").AsText();
    p.argsAsString = v.Get("argsAsString").AsText();
    return p;
}
