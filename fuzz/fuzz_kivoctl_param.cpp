// One NAME=TYPE:VALUE argument of kivoctl, as typed on the command line.
#include "fuzz/FuzzCommon.h"
#include "tools/kivoctl/ParamParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        QString::fromLocal8Bit(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TParam param;
    QString error;
    if (!ParseParam(text, &param, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(!param.Name.isEmpty());
    // The parameter goes to the server as CBOR and must come back the same.
    TParamList again;
    FUZZ_CHECK(ParamsFromCbor(ParamsToCbor({param}), &again));
    FUZZ_CHECK(again.size() == 1);
    FUZZ_CHECK(again[0].Name == param.Name);
    FUZZ_CHECK(again[0].Value.Type() == param.Value.Type());
    (void)param.Value.AsString();
    return 0;
}
