#include "PickService.h"

namespace {
PickService* g_service = nullptr;
}

PickService* PickService::Current() {
    return g_service;
}

void PickService::Install(PickService* service) {
    g_service = service;
}
