#include "ui/shell/QimDylibLoader.h"

#include <utility>

QimDylibLoader::QimDylibLoader(std::string programFolder)
    : m_strProgramFolder(std::move(programFolder)) {}

QimDylibLoader::~QimDylibLoader() = default;

bool QimDylibLoader::LoadDylib(const std::string& name) {
    (void)name;
    return false;
}

std::string QimDylibLoader::GetDylib_ClassName(const std::string& itemId) {
    (void)itemId;
    return {};
}

void QimDylibLoader::ExitDylib() {}
