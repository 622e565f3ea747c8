/*
 * Forwards each lookup call of a screen to the entry installed in one program-wide table, and
 * answers with a warning and false when that entry is empty. The wrappers differ only in their
 * arguments and in the word the warning shows.
 */
#include "lookups/ljlocalizadores.h"

#include "foundation/ljufnger_mensagem.h"
#include <QString>

using namespace Qt::StringLiterals;

Localizadores &LocalizadoresPrograma()
{
    // Built on the first call, so an entry can be installed from any start-up code, whatever the
    // order in which other static objects are built.
    static Localizadores localizadores;
    return localizadores;
}

namespace {

// Calls the entry with the arguments, or warns that the search is missing and finds nothing.
template <typename Entrada, typename... Args>
bool Chama(const Entrada &entrada, const QString &pesquisa, Args &&...args)
{
    // Calling an empty std::function would throw std::bad_function_call. On this path the caller's
    // arguments keep their values.
    if (!entrada) {
        ExibeMensagem(u"A pesquisa de %1 não está disponível nesta instalação."_s.arg(pesquisa), u"Aviso"_s,
                      TipoMensagem::Aviso);
        return false;
    }
    // Forwarding keeps the arguments as references to the caller's own strings, which is how the
    // chosen key gets back to the screen.
    return entrada(std::forward<Args>(args)...);
}

}  // namespace

bool LocalizaProdutor(QString &filcli, QString &codcli)
{
    return Chama(LocalizadoresPrograma().LocalizaProdutor, u"produtores"_s, filcli, codcli);
}

bool LocalizaFornecedor(QString &filcli, QString &codcli)
{
    return Chama(LocalizadoresPrograma().LocalizaFornecedor, u"fornecedores"_s, filcli, codcli);
}

bool LocalizaGrade(QString &refpro, bool aceitaBasicaEBarras)
{
    return Chama(LocalizadoresPrograma().LocalizaGrade, u"itens de grade"_s, refpro, aceitaBasicaEBarras);
}

bool LocalizaProduto(QString &filmat, QString &codmat, bool excluiServicos, bool somenteServicos)
{
    return Chama(LocalizadoresPrograma().LocalizaProduto, u"produtos"_s, filmat, codmat, excluiServicos,
                 somenteServicos);
}

bool LocalizaOrcamento(QString &codfil, QString &numped)
{
    return Chama(LocalizadoresPrograma().LocalizaOrcamento, u"DAV"_s, codfil, numped);
}

// False has two outcomes for the arguments: a search that ran and found nothing blanks them, as
// the entry's contract says, while a missing entry leaves them as they were.
bool LocalizaLote(QString &codfil, QString &sequen, QString &filfor, QString &codfor, QString &nomfor, QString &ultnom,
                  QString &filmat, QString &codmat, QString &numlot, QString &codcor, QString &codtam,
                  bool abreMesmoAssim)
{
    return Chama(LocalizadoresPrograma().LocalizaLote, u"lotes"_s, codfil, sequen, filfor, codfor, nomfor, ultnom,
                 filmat, codmat, numlot, codcor, codtam, abreMesmoAssim);
}

bool AbreLocalizaNF(QString &codfil, QString &codser, QString &numecf, QString &numnot, int &cnt_ro)
{
    return Chama(LocalizadoresPrograma().AbreLocalizaNF, u"notas fiscais emitidas"_s, codfil, codser, numecf, numnot,
                 cnt_ro);
}

bool LocalizaRomaneio(QString &codfil, QString &sequen)
{
    return Chama(LocalizadoresPrograma().LocalizaRomaneio, u"romaneios"_s, codfil, sequen);
}
