#pragma once

// Masking what must never leave the machine in a diagnostics bundle. Every known secret value is
// masked wherever it appears, as text and as the hexadecimal or percent-encoded text of its bytes
// (a packet log shows packets as hex); besides, the query of every web address, and the value of
// every INI line whose name says it holds a secret, are masked without knowing the value. A
// masked character becomes '*', so a line keeps its length and its columns.
//
//   SecretMask mask;
//   mask.AddSecret(cookieValue);
//   const QByteArray safe = mask.Apply(logBytes);

#include <QByteArray>
#include <QList>

namespace xy::diag {

class SecretMask {
public:
    // Values shorter than this are masked only where an INI line's name marks them: "1" would mask
    // every digit of a log.
    static constexpr qsizetype kShortestSecret = 4;

    void AddSecret(const QByteArray& value);
    qsizetype SecretCount() const { return m_forms.size(); }

    // The text with every known secret, every web address's query and every secret INI value
    // masked.
    QByteArray Apply(const QByteArray& text) const;

private:
    QList<QByteArray> m_forms; // each secret in every form it may take, longest first
};

// Whether an INI name (push.bark.key, fleet_token, password …) holds a secret.
bool IsSecretName(QByteArrayView name);

// The web addresses in the text (http:// and https://): each as it stands.
QList<QByteArray> WebAddresses(const QByteArray& text);

} // namespace xy::diag
