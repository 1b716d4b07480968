// Calls made from a C translation unit that declares the public D3DX entry points as published
// (C linkage, WINAPI, C structures). Each call returns 1 when its result is the known answer.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

struct PublishedCall {
    const char* name;
    int (*run)(void);
};

extern const struct PublishedCall kPublishedCalls[];
extern const unsigned kPublishedCallCount;

#ifdef __cplusplus
}
#endif
