// The save of the load distribution ("O&K"): the checks of the loads and items, the closing,
// partial-separation and out-of-plan confirmations, then one transaction of the private
// connection that divides the partially separated items and writes the loads and items,
// refused whole when another station changed any of its rows; and the question on closing.
#include "logistics/ljflogen.h"
#include "logistics/ljflogen_p.h"
#include "ui_ljflogen.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "logistics/ljdlogen.h"
#include "logistics/ljfmsgcon.h"
#include "logistics/ljumsgstr.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc_sessao.h"

#include <QCloseEvent>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int PermissaoForaDoPlano = 213;

// Statement errors that mean another station holds or changed the rows: the save stops as
// a refused one, not as a failed one.
bool Concorrencia(const EDatabaseError &e) { return e.SqlState() == u"55P03"_s || e.SqlState() == u"40P01"_s; }

// The limits of a payment plan as the out-of-plan confirmation shows them: only the sides the
// plan has ("de 10,00", "até 500,00", "de 10,00 até 500,00").
QString Limite(const QString &minimo, const QString &maximo)
{
    QStringList partes;
    if (!minimo.isEmpty())
        partes << u"de "_s + minimo;
    if (!maximo.isEmpty())
        partes << u"até "_s + maximo;
    return partes.join(u' ');
}

// A dataset shown unfiltered while the save walks it, filtered again afterwards.
class SemFiltro {
public:
    explicit SemFiltro(Query *q) : q_(q), filtrado_(q->Filtered()) { q_->SetFiltered(false); }
    ~SemFiltro() { q_->SetFiltered(filtrado_); }

private:
    Query *q_;
    bool filtrado_;
};

} // namespace

bool TfrmLogisticaEntrega::TemAlteracoes() const
{
    return AlteracoesPendentes() || (dm_->Conectado() && dm_->db_LogEnt().InTransaction());
}

void TfrmLogisticaEntrega::bt_OKClick()
{
    if (!ui->bt_OK->isEnabled())
        return;
    // 1. pending edits posted, the filter dialog's filter off, the loads chosen folded in
    for (Query *q : {dm_->qr_Cargas, dm_->qr_Montagem})
        if (q->Editing())
            q->Post();
    filtroAtivo_ = true;
    bt_FiltrosClick();

    gravou_ = false;
    {
        // 2. every item of the loading; every load, also those the day filter hides
        Reconstrucao reconstrucao(*this);
        Query *cargas = dm_->qr_Cargas;
        Query *itens = dm_->qr_Montagem;
        const QString filtroItens = itens->Filter();
        const bool itensFiltrados = itens->Filtered();
        itens->SetFiltered(false);
        const bool continua = [&] {
            // 3. loads
            QString fechamentos;
            QStringList cargasGrupo;
            {
                SemFiltro todas(cargas);
                for (cargas->First(); !cargas->Eof(); cargas->Next()) {
                    const QString numero = logen::Texto(cargas, "CODFIL") + u'/' + logen::Texto(cargas, "SEQUEN").trimmed();
                    if (logen::Vazio(logen::Texto(cargas, "PLACAS"))) {
                        ExibeMensagem(u"Faltou informar a placa para a carga "_s + numero + u"!"_s, u"Aviso"_s,
                                      TipoMensagem::Aviso);
                        return false;
                    }
                    if (logen::Vazio(logen::Texto(cargas, "NOMCLI"))) {
                        ExibeMensagem(u"Faltou informar o motorista para a carga "_s + numero + u"!"_s, u"Aviso"_s,
                                      TipoMensagem::Aviso);
                        return false;
                    }
                    const QString situacao = logen::Texto(cargas, "FLGEST");
                    const bool fecha = situacao != logen::Texto(cargas, "OLD_FLGEST") && situacao == u"F"_s;
                    const QString codigo = logen::Texto(cargas, "CODIGO").trimmed();
                    if (fecha)
                        fechamentos += u"\r\n- "_s + codigo;
                    if ((fecha || situacao == u"A"_s) && !cargasGrupo.contains(codigo))
                        cargasGrupo << codigo;
                }
            }
            // 4. closing
            if (!fechamentos.isEmpty()
                && ExibeMensagem(u"As cargas abaixo serão fechadas: "_s + fechamentos + u"\r\nDeseja prosseguir?"_s,
                                 u"Confirmar Fechamento de Carga"_s, TipoMensagem::Pergunta)
                       != 6)
                return false;
            // 5. items
            dm_->qr_Grupos->CreateDataSet();
            QString parciais;
            for (itens->First(); !itens->Eof(); itens->Next()) {
                const QString onde = logen::Vazio(logen::Texto(itens, "CARGAS")) ? u" sem carga definida"_s
                                                                   : u" da carga "_s + logen::Texto(itens, "CARGAS");
                const QString item = logen::Texto(itens, "DOCUME") + u"-"_s + logen::Texto(itens, "DOCITE");
                const bool separado = logen::Texto(itens, "FLGEST") == u"P"_s;
                const double contem = logen::Numero(itens, "CONTEM"), qtdsep = logen::Numero(itens, "QTDSEP");
                if (separado && !(contem > 0)) {
                    ExibeMensagem(u"Informe quantidade separada para o item "_s + item + onde + u"!"_s, u"Aviso"_s,
                                  TipoMensagem::Aviso);
                    return false;
                }
                if (separado && contem > qtdsep) {
                    ExibeMensagem(u"Quantidade separada não pode ser maior que quantidade a separar. Verifique o item "_s
                                      + item + onde + u"!"_s,
                                  u"Aviso"_s, TipoMensagem::Aviso);
                    return false;
                }
                if (cargasGrupo.contains(logen::Texto(itens, "FILROM") + u'/' + logen::Texto(itens, "SEQROM").trimmed()))
                    AcumulaGrupo();
                if (separado && qtdsep > contem) {
                    if (logen::Texto(itens, "DIVISIVEL") == u"F"_s) {
                        ExibeMensagem(u"Não é possível separar parcialmente item que foi divido e ainda não foi gravado.\r\nItem "_s
                                          + item + onde + u"!"_s,
                                      u"Aviso"_s, TipoMensagem::Aviso);
                        return false;
                    }
                    parciais += u"\r\n- "_s + item;
                }
            }
            // 6. partial separations
            if (!parciais.isEmpty()
                && ExibeMensagem(u"Os seguintes itens foram separados parcialmente e serão criadas novas separações "
                                 u"para a diferença: "_s
                                     + parciais + u"\r\nDeseja prosseguir?"_s,
                                 u"Confirmar Separação Parcial"_s, TipoMensagem::Pergunta)
                       != 6)
                return false;
            // 7. payment plans
            if (!ConfirmaForaDoPlano())
                return false;
            return true;
        }();
        if (continua)
            gravou_ = Gravar();
        // 13. the grids as they were, or the screen read again after a save
        itens->SetFilter(filtroItens);
        itens->SetFiltered(itensFiltrados);
    }
    if (gravou_) {
        modoSemCarga_ = false;
        CriaSeparacao(false, u'F');
        CarregaDados();
    } else if (conflito_) {
        const std::unique_ptr<EConflitoGravacao> conflito = std::move(conflito_);
        RecarregaConflitos(*conflito);
    }
}

bool TfrmLogisticaEntrega::Gravar()
{
    Connection &db = dm_->db_LogEnt();
    Query *itens = dm_->qr_Montagem;
    // 8. the transaction an order left open, else a new one; the save commits it
    const bool aberta = db.InTransaction();
    // a refused or failed save undoes only its own work: the orders placed since the last
    // save stay the user's, in the transaction that holds them, to be saved with the next OK
    const auto desfaz = [&] {
        if (!aberta && db.InTransaction())
            db.Rollback();
    };
    try {
        if (!aberta) {
            db.StartTransaction();
            // orders whose transaction a failed commit took with it are written again
            dm_->RefazEncomendas();
        }
        dm_->LimitaEsperaBloqueio();
        {
            UnitOfWork gravacao(db);
            dm_->ConfereOutrasEstacoes();
            // 9. partial separations, their documents and balances locked first
            dm_->TravaEstoqueSeparacoes();
            for (itens->First(); !itens->Eof(); itens->Next()) {
                if (!dm_->SeparacaoParcial())
                    continue;
                if (!logen::Vazio(logen::Texto(itens, "FILPED")))
                    dm_->SeparaParcialmenteItemOrcamento();
                else
                    dm_->InsereRestoNota();
            }
            // 10., 11. loads before the items that point to them
            dm_->GravaCargas();
            dm_->GravaItens();
            dm_->ConfereCargasCanceladas();
            gravacao.Commit();
        }
        // 12. the whole unit, an order with it
        db.Commit();
        return true;
    } catch (const EConflitoGravacao &e) {
        desfaz();
        conflito_ = std::make_unique<EConflitoGravacao>(e);
    } catch (const EDatabaseError &e) {
        desfaz();
        if (Concorrencia(e))
            ExibeMensagem(u"Outra estação está gravando os mesmos itens ou cargas. Nada foi gravado; tente novamente "
                          u"em instantes."_s,
                          u"Aviso"_s, TipoMensagem::Aviso);
        else
            MostraErroBanco(u"Erro ao gravar romaneio!\r\nErro: "_s, e);
    } catch (const Exception &e) {
        desfaz();
        MostraErroBanco(u"Erro ao gravar romaneio!\r\nErro: "_s, e);
    }
    return false;
}

void TfrmLogisticaEntrega::MostraErroBanco(const QString &contexto, const Exception &erro)
{
    // the server's error in Portuguese, with the dictionary's names of its table and column
    if (TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia(); formulario && dynamic_cast<const EDatabaseError *>(&erro))
        formulario->TrataExcecao(this, erro, contexto);
    else
        ExibeMensagem(contexto + erro.Message(), u"Erro"_s, TipoMensagem::Erro);
}

void TfrmLogisticaEntrega::AcumulaGrupo()
{
    Query *itens = dm_->qr_Montagem;
    Query *grupos = dm_->qr_Grupos;
    const QVariantList chave = {logen::Texto(itens, "FILCLI"), logen::Texto(itens, "CODCLI"), logen::Texto(itens, "FILENT"),
                                itens->FieldByName(u"NUMENT"_s).AsInteger(), logen::Texto(itens, "APEPGT"),
                                logen::Texto(itens, "APEUSU"), logen::Texto(itens, "FILROM"), logen::Texto(itens, "SEQROM"),
                                logen::Texto(itens, "CODSER")};
    const double valor = logen::Numero(itens, "CONTEM") * logen::Numero(itens, "VLRLIQ");
    if (grupos->Locate(u"FILCLI;CODCLI;FILEND;NUMEND;APEPGT;VENUSU;FILROM;SEQROM;CODSER"_s, chave)) {
        grupos->Edit();
        grupos->FieldByName(u"ORIGEM"_s).SetAsString(logen::Texto(itens, "ORIGEM"));
        grupos->FieldByName(u"VLRLIQ"_s).SetAsFloat(logen::Numero(grupos, "VLRLIQ") + valor);
        grupos->Post();
        return;
    }
    grupos->Append();
    const char *campos[] = {"FILCLI", "CODCLI", "FILEND", "NUMEND", "APEPGT", "VENUSU", "FILROM", "SEQROM", "CODSER"};
    for (int i = 0; i < 9; ++i)
        grupos->FieldByName(QLatin1String(campos[i])).SetValue(chave.at(i));
    grupos->FieldByName(u"VLRLIQ"_s).SetAsFloat(valor);
    for (const char *c : {"VLRMIN", "VLRMAX", "NOMCLI", "ULTNOM", "ENDERE", "ORIGEM"})
        grupos->FieldByName(QLatin1String(c)).SetValue(itens->FieldByName(QLatin1String(c)).Value());
    grupos->Post();
}

bool TfrmLogisticaEntrega::ConfirmaForaDoPlano()
{
    Query *grupos = dm_->qr_Grupos;
    const auto numero = [](double v, int decimais) { return FormatFloat(u"#,##0."_s + QString(decimais, u'0'), v); };
    for (grupos->First(); !grupos->Eof(); grupos->Next()) {
        // an empty limit of the plan is no limit on that side
        const bool semMinimo = grupos->FieldByName(u"VLRMIN"_s).IsNull();
        const bool semMaximo = grupos->FieldByName(u"VLRMAX"_s).IsNull();
        const double liquido = ArredondaDecimais(logen::Numero(grupos, "VLRLIQ"), 4);
        const double minimo = ArredondaDecimais(logen::Numero(grupos, "VLRMIN"), 4);
        const double maximo = ArredondaDecimais(logen::Numero(grupos, "VLRMAX"), 4);
        if (((semMinimo || minimo <= liquido) && (semMaximo || liquido <= maximo)) || logen::Texto(grupos, "ORIGEM") != u"O"_s)
            continue;
        if (!MsgStrings)
            MsgStrings = new TMsgStrings;
        const QString serie = logen::Texto(grupos, "CODSER").trimmed();
        MsgStrings->Adiciona(logen::Texto(grupos, "FILROM") + u'/' + logen::Texto(grupos, "SEQROM").trimmed(),
                             logen::Texto(grupos, "NOMCLI") + u' ' + logen::Texto(grupos, "ULTNOM"), logen::Texto(grupos, "ENDERE"),
                             logen::Texto(grupos, "VENUSU"), serie.isEmpty() ? u"Não informada"_s : serie,
                             logen::Texto(grupos, "APEPGT"), Limite(semMinimo ? QString() : numero(minimo, 2),
                                                             semMaximo ? QString() : numero(maximo, 2)),
                             numero(liquido, 4));
    }
    if (!MsgStrings)
        return true;
    // the rows live only for this confirmation, whatever its answer
    const std::unique_ptr<TMsgStrings> linhas(MsgStrings);
    struct Limpa {
        ~Limpa() { MsgStrings = nullptr; }
    } limpa;
    std::unique_ptr<TfrmMensagemConfirmacao> proprio;
    TfrmMensagemConfirmacao *dialogo = frmMensagemConfirmacao;
    if (!dialogo) {
        proprio = std::make_unique<TfrmMensagemConfirmacao>(this);
        dialogo = proprio.get();
    }
    dialogo->ExibeCargasForaDoPlano();
    if (dialogo->ModalResult() != 6)
        return false;
    if (TemPermissao(PermissaoForaDoPlano))
        return true;
    QString filial, codigo, permissoes;
    if (frmAutoriza)
        return frmAutoriza->AutorizaComPermissoes(filial, codigo, permissoes, PermissaoForaDoPlano, true) == 0;
    TfrmAutoriza autoriza(this);
    return autoriza.AutorizaComPermissoes(filial, codigo, permissoes, PermissaoForaDoPlano, true) == 0;
}

// ---------------------------------------------------------------- a refused save read again

namespace {

// A row's change kept while the screen reads its data again: the fields to write (every field
// of a row added here, the fields that changed of a stored row) and the stored row's key.
struct Alteracao {
    QString chave;
    QList<QPair<QString, QVariant>> campos;
};

bool Nulo(const QVariant &v) { return !v.isValid() || v.isNull(); }
bool Diferentes(const QVariant &a, const QVariant &b)
{
    if (Nulo(a) || Nulo(b))
        return Nulo(a) != Nulo(b);
    return a != b;
}

// The fields of the current row to write again: all of them for a row added here, else those
// whose value is no longer the one read.
QList<QPair<QString, QVariant>> CamposAlterados(const Query *q, bool todos)
{
    QList<QPair<QString, QVariant>> campos;
    for (const QString &nome : q->FieldNames()) {
        const Field &f = q->FieldByName(nome);
        if (todos || Diferentes(f.Value(), f.OldValue()))
            campos.append({nome, f.Value()});
    }
    return campos;
}

void Escreve(Query *q, const QList<QPair<QString, QVariant>> &campos)
{
    for (const auto &c : campos)
        q->FieldByName(c.first).SetValueOverReadOnly(c.second);
}

// A delivery item and the parts split from it share their document item.
QString OrigemItem(const Query *q)
{
    QStringList partes;
    for (const char *c : {"FILVOL", "FILPED", "TIPPED", "NUMPED", "NUMITE", "FILIVE", "SEQIVE", "NUMIVE"})
        partes << logen::Texto(q, c);
    return partes.join(u'|');
}

QString ChaveLida(const Query *q, const char *a, const char *b)
{
    return q->FieldByName(QLatin1String(a)).OldValue().toString() + u'|'
           + q->FieldByName(QLatin1String(b)).OldValue().toString();
}

// "branch/number" of a load key "CODFIL|SEQUEN".
QString NomeCarga(const QString &chave)
{
    const QStringList partes = chave.split(u'|');
    return u"carga "_s + partes.value(0) + u'/' + partes.value(1).trimmed();
}

struct Grandezas {
    double peso = 0, volume = 0, valor = 0;
};

} // namespace

void TfrmLogisticaEntrega::RecarregaConflitos(const EConflitoGravacao &conflito)
{
    Query *cargas = dm_->qr_Cargas;
    Query *itens = dm_->qr_Montagem;
    Query *totais = dm_->qr_Totais;
    QStringList relidos;
    for (const QString &chave : conflito.Cargas)
        relidos << NomeCarga(chave);
    relidos.sort();
    {
        Reconstrucao reconstrucao(*this);
        for (Query *q : {cargas, itens})
            logen::Posta(q);
        cargas->SetFiltered(false);
        itens->SetFiltered(false);

        // 1. the items read again: those another station changed, those that enter, leave or
        // stay in a load it changed, and the parts split with any of them
        const auto tocaCarga = [&](const QString &chave) { return conflito.Cargas.contains(chave); };
        QSet<QString> origens;
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const UpdateStatus status = itens->RowUpdateStatus();
            if (status == UpdateStatus::Unmodified)
                continue;
            const bool alterado = status == UpdateStatus::Modified && conflito.Itens.contains(ChaveLida(itens, "FILVOL", "SEQUEN"));
            if (alterado || (status == UpdateStatus::Modified && tocaCarga(ChaveLida(itens, "FILROM", "SEQROM")))
                || tocaCarga(logen::Texto(itens, "FILROM") + u'|' + logen::Texto(itens, "SEQROM"))
                || tocaCarga(logen::Texto(itens, "NEW_FILROM") + u'|' + logen::Texto(itens, "NEW_SEQROM")))
                origens.insert(OrigemItem(itens));
        }
        // 2. the user's other changes: items, then loads
        QList<Alteracao> itensAlterados, itensNovos, cargasAlteradas, cargasNovas;
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const UpdateStatus status = itens->RowUpdateStatus();
            if (status == UpdateStatus::Unmodified || status == UpdateStatus::Deleted)
                continue;
            if (origens.contains(OrigemItem(itens))) {
                if (status == UpdateStatus::Modified)
                    relidos << u"item "_s + logen::Texto(itens, "DOCUME").trimmed() + u'-' + logen::Texto(itens, "DOCITE").trimmed();
                continue;
            }
            if (status == UpdateStatus::Inserted)
                itensNovos.append({QString(), CamposAlterados(itens, true)});
            else
                itensAlterados.append({ChaveLida(itens, "FILVOL", "SEQUEN"), CamposAlterados(itens, false)});
        }
        for (cargas->First(); !cargas->Eof(); cargas->Next()) {
            const QString chave = logen::Texto(cargas, "CODFIL") + u'|' + logen::Texto(cargas, "SEQUEN");
            if (cargas->RowUpdateStatus() == UpdateStatus::Inserted) {
                cargasNovas.append({chave, CamposAlterados(cargas, true)});
            } else if (cargas->RowUpdateStatus() == UpdateStatus::Modified && TdmLogisticaEntrega::CargaAlterada(*cargas)
                       && !conflito.Cargas.contains(chave)) {
                QList<QPair<QString, QVariant>> campos;
                for (const char *c : {"FLGEST", "PLACAS", "FILMOT", "CODMOT", "TIPMOT", "NOMCLI", "ULTNOM", "CARGAS"})
                    campos.append({QLatin1String(c), cargas->FieldByName(QLatin1String(c)).Value()});
                cargasAlteradas.append({chave, campos});
            }
        }

        // 3. the data read again; the orders of the open transaction stay
        LeDados(true);
        cargas->SetFiltered(false);
        itens->SetFiltered(false);

        // 4. the loads: new ones again, with their totals, and the changes of the others
        for (const Alteracao &a : std::as_const(cargasNovas)) {
            cargas->Append();
            Escreve(cargas, a.campos);
            cargas->Post();
            totais->Append();
            logen::Define(totais, "FILROM", logen::Texto(cargas, "CODFIL"));
            logen::Define(totais, "SEQROM", logen::Texto(cargas, "SEQUEN"));
            for (const char *c : {"PESDOC", "VOLDOC", "VLRDOC"})
                logen::Define(totais, c, 0.0);
            totais->Post();
            for (const char *c : {"TOTPES", "TOTVLR", "TOTVOL"}) {
                logen::Edita(cargas);
                logen::Define(cargas, c, 0.0);
                cargas->Post();
            }
            AposPostarCarga();
        }
        for (const Alteracao &a : std::as_const(cargasAlteradas)) {
            const QStringList chave = a.chave.split(u'|');
            if (!cargas->Locate(u"CODFIL;SEQUEN"_s, {chave.value(0), chave.value(1)})) {
                relidos << NomeCarga(a.chave);
                continue;
            }
            logen::Edita(cargas);
            Escreve(cargas, a.campos);
            cargas->Post();
            AposPostarCarga();
        }

        // 5. the items: each change on the row as now stored, the totals of the loads it
        // leaves and enters following it
        QHash<QString, Grandezas> diferencas;
        const auto soma = [&](const QString &codfil, const QString &sequen, double sinal) {
            if (logen::Vazio(codfil) || logen::Vazio(sequen))
                return;
            Grandezas &g = diferencas[codfil + u'|' + sequen];
            g.peso += sinal * logen::Numero(itens, "PESSEP");
            g.volume += sinal * logen::Numero(itens, "VOLSEP");
            g.valor += sinal * logen::Numero(itens, "VLRSEP");
        };
        const auto somaAtual = [&](double sinal) {
            const QString retirado = logen::Texto(itens, "RETIRADO_CARGA");
            soma(CargaAtualItem(logen::Texto(itens, "NEW_FILROM"), logen::Texto(itens, "FILROM"), retirado),
                 CargaAtualItem(logen::Texto(itens, "NEW_SEQROM"), logen::Texto(itens, "SEQROM"), retirado), sinal);
        };
        for (const Alteracao &a : std::as_const(itensAlterados)) {
            const QStringList chave = a.chave.split(u'|');
            if (!itens->Locate(u"FILVOL;SEQUEN"_s, {chave.value(0), chave.value(1)})) {
                // no longer listed: nothing of it is left to change
                continue;
            }
            somaAtual(-1);
            logen::Edita(itens);
            Escreve(itens, a.campos);
            itens->Post();
            somaAtual(1);
        }
        for (const Alteracao &a : std::as_const(itensNovos)) {
            itens->Append();
            Escreve(itens, a.campos);
            itens->Post();
            somaAtual(1);
        }
        for (auto d = diferencas.cbegin(); d != diferencas.cend(); ++d) {
            const QStringList chave = d.key().split(u'|');
            if (!totais->Locate(u"FILROM;SEQROM"_s, {chave.value(0), chave.value(1)}))
                continue;
            logen::Edita(totais);
            logen::Define(totais, "PESDOC", logen::Numero(totais, "PESDOC") + d.value().peso);
            logen::Define(totais, "VOLDOC", logen::Numero(totais, "VOLDOC") + d.value().volume);
            logen::Define(totais, "VLRDOC", logen::Numero(totais, "VLRDOC") + d.value().valor);
            totais->Post();
            if (cargas->Locate(u"CODFIL;SEQUEN"_s, {chave.value(0), chave.value(1)})) {
                logen::Edita(cargas);
                logen::Define(cargas, "TOTPES", TruncaValor(logen::Numero(totais, "PESDOC")));
                logen::Define(cargas, "TOTVLR", TruncaValor(logen::Numero(totais, "VLRDOC")));
                logen::Define(cargas, "TOTVOL", TruncaValor(logen::Numero(totais, "VOLDOC")));
                cargas->Post();
            }
        }

        // 6. the screen as a loading leaves it
        modoSemCarga_ = false;
        cargas->First();
        dm_->qr_CargasCombo->First();
        itens->First();
        AlternaVisao(false);
        ui->bt_Replicar->setEnabled(false);
        AplicaFiltroCargas();
    }
    DefineAlterado(TemAlteracoes());
    relidos.removeDuplicates();
    QString texto = conflito.Mensagens.join(u"\r\n"_s) + u"\r\nNada foi gravado."_s;
    if (!relidos.isEmpty())
        texto += u" Lidos novamente do banco de dados: "_s + relidos.join(u"; "_s) + u"."_s;
    texto += u" As demais alterações continuam na tela."_s;
    ExibeMensagem(texto, u"Aviso"_s, TipoMensagem::Aviso);
}
