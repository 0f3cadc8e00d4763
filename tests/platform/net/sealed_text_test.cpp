// Sealed secrets: readable back on the machine that sealed them, never in the clear, and of no
// use elsewhere or once altered.
#include "net/sealed_text.h"

#include <gtest/gtest.h>

TEST(SealedText, RoundTripOnlyOnTheSameMachine)
{
    net::SetMachineIdentityForTesting("machine-a");
    for (const std::string secret : {"12345678", "", "pa ss=wörd;\r\n"}) {
        const std::string sealed = net::Seal(secret);
        EXPECT_TRUE(net::IsSealed(sealed));
        if (!secret.empty()) {
            EXPECT_EQ(sealed.find(secret), std::string::npos);
        }
        EXPECT_EQ(net::Unseal(sealed), secret);
        EXPECT_NE(net::Seal(secret), sealed) << "each sealing takes a fresh nonce";
    }
    const std::string sealed = net::Seal("12345678");
    std::string altered = sealed;
    altered[altered.size() - 3] = altered[altered.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(net::Unseal(altered).has_value());
    EXPECT_FALSE(net::Unseal("12345678").has_value());
    EXPECT_FALSE(net::Unseal("sealed1:###").has_value());
    net::SetMachineIdentityForTesting("machine-b");
    EXPECT_FALSE(net::Unseal(sealed).has_value());
    net::SetMachineIdentityForTesting("");
}
