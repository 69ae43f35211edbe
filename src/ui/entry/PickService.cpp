/*
 * Holds one process-wide service pointer, not owned here, which install replaces.
 */
#include "PickService.h"

namespace {
PickService* g_service = nullptr;
}

PickService* PickService::current() {
    return g_service;
}

void PickService::install(PickService* service) {
    g_service = service;
}
