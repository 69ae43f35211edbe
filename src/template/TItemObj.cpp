/*
 * Destroying an item also deletes the control it refers to.
 */
#include "TItemObj.h"

TItemObj::~TItemObj() { delete Control.data(); }
