// The picking screen's scanner side: the picker's identification before a document is loaded,
// and the entry language (commands, the picker's code and password, product scans) with the
// save, the cancel request and the checking refresh. The entry and the document request call
// in here; the language itself, the counts and the closing of a picking fill these methods.
#include "shipping/ljfsepme.h"

using namespace Qt::StringLiterals;

bool TfrmSeparacaoMer::IdentificaSeparador()
{
    // The picker's external code ("U" and the code) and password (F11) are typed through the
    // entry language; without them no document is loaded.
    PermissoesSeparador.clear();
    if (CodigoExterno.isEmpty()) {
        ExibeAviso(u"Informe o usuário!"_s, QString(), true);
        return false;
    }
    if (Senha.isEmpty()) {
        ExibeAviso(u"Informe a senha!"_s, QString(), true);
        return false;
    }
    // the code and password are checked against TT_USU by the entry language that types them
    return false;
}

void TfrmSeparacaoMer::ProcessaComando(const QString &texto)
{
    Q_UNUSED(texto);
}
