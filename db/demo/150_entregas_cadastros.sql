-- The demo store's delivery day, its registrations: delivery regions, customers with their
-- delivery addresses, the consumer partner of walk-in sales, carriers and drivers with their
-- vehicles, payment plans, units, a tailoring service sold with the jeans, the weight and
-- volume of the goods the loads carry, a label layout for the picking, and the settings the
-- picking, packing, manifest and distribution screens read (report folder, location mask,
-- manifests of every branch, order export folders).

INSERT INTO td_reg (codtab, regiao, regati) VALUES
  (1, 'CENTRO', 'T'), (2, 'ZONA NORTE', 'T'), (3, 'ZONA SUL', 'T'), (4, 'ZONA OESTE', 'T'),
  (5, 'CAMPINAS', 'T'), (6, 'LITORAL (SUSPENSA)', 'F')
ON CONFLICT (codtab) DO NOTHING;

INSERT INTO td_med (codtab, unimed, desmed) VALUES
  ('UN', 'UNIDADE', 'UNIDADE'), ('PR', 'PAR', 'PAR'), ('KT', 'KIT', 'KIT'), ('CX', 'CAIXA', 'CAIXA'),
  ('SV', 'SERVIÇO', 'PRESTAÇÃO DE SERVIÇO')
ON CONFLICT (codtab) DO NOTHING;

-- Customers: the two of the DAV searches get their addresses; three more, one in Campinas.
-- The consumer partner stands for the walk-in sales the manifests leave out.
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, nomtra, numdoc, signat, flgtip, telcon, celcon, e_mail, pp_flg) VALUES
  ('001', '     1', 'CONSUMIDOR', 'DIVERSOS', NULL, NULL, 2, 0, NULL, NULL, NULL, 'F'),
  ('001', '   208', 'FERNANDA LIMA', 'LIMA', 'FER', '321.654.987-00', 2, 0, '1150501234', '11991234567',
   'fernanda.lima@example.com', 'F'),
  ('001', '   209', 'RICARDO ALVES', 'ALVES', NULL, '654.987.321-11', 2, 0, NULL, '11987654321', NULL, 'F'),
  ('001', '   210', 'LUCIANA PEREIRA', 'PEREIRA', 'LU', '987.321.654-22', 2, 0, '1932323232', NULL,
   'luciana.pereira@example.com', 'F'),
  ('001', '   211', 'PAULO ENTREGADOR', 'RIBEIRO', 'PAULÃO', '159.753.486-33', 2, 0, NULL, '11955554444', NULL, 'F'),
  ('001', '   212', 'EXPRESSO PAULISTA LTDA', 'EXPRESSO PAULISTA', NULL, '45.987.321/0001-55', 2, 1,
   '1140041234', NULL, 'contato@expressopaulista.example.com', 'F')
ON CONFLICT DO NOTHING;

-- Delivery addresses (branch 001 registered them): number 1 the customer's home, 201 also
-- has the office a DAV item of the day goes to.
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere, numero, comple, bairro, nomcid, sigest,
                    codcep, codlog, codddd, numfon, loctra, contat, regiao, numdoc) VALUES
  ('001', '   201', '001', 1, 'RUA DAS PALMEIRAS', '120', 'APTO 32', 'SANTA CECÍLIA', 'SÃO PAULO', 'SP',
   '01226', '010', '11', '33334444', 'EM FRENTE À PRAÇA', 'JOSE', 1, '111.222.333-44'),
  ('001', '   201', '001', 2, 'AVENIDA PAULISTA', '1500', 'CONJ. 81', 'BELA VISTA', 'SÃO PAULO', 'SP',
   '01310', '200', '11', '32893000', 'PORTARIA DO EDIFÍCIO', 'RECEPÇÃO', 1, '111.222.333-44'),
  ('001', '   202', '001', 1, 'RUA VOLUNTÁRIOS DA PÁTRIA', '2450', NULL, 'SANTANA', 'SÃO PAULO', 'SP',
   '02011', '300', '11', '29594545', NULL, 'JOANA', 2, '222.333.444-55'),
  ('001', '   208', '001', 1, 'RUA DOMINGOS DE MORAIS', '900', 'CASA 2', 'VILA MARIANA', 'SÃO PAULO', 'SP',
   '04010', '100', '11', '50501234', 'PORTÃO AZUL', 'FERNANDA', 3, '321.654.987-00'),
  ('001', '   209', '001', 1, 'RUA CLÉLIA', '1200', 'BLOCO B AP 44', 'LAPA', 'SÃO PAULO', 'SP',
   '05042', '000', '11', NULL, 'INTERFONE 44', 'RICARDO', 4, '654.987.321-11'),
  ('001', '   210', '001', 1, 'AVENIDA NORTE-SUL', '450', NULL, 'CAMBUÍ', 'CAMPINAS', 'SP',
   '13025', '320', '19', '32323232', NULL, 'LUCIANA', 5, '987.321.654-22')
ON CONFLICT DO NOTHING;
UPDATE tt_cli SET filend = '001', numend = 1
 WHERE filcli = '001' AND codcli IN ('   201', '   202', '   208', '   209', '   210') AND numend IS NULL;

-- Carriers ('T') and drivers ('O'): Transportes Rápido and Expresso Paulista; Carlos and Paulo.
INSERT INTO tt_rel (filpar, codpar, tippar) VALUES
  ('001', '   211', 'O'), ('001', '   212', 'T')
ON CONFLICT DO NOTHING;

-- Vehicles of the carriers (Carlos drives his own, already registered).
INSERT INTO td_vtp (codtab, desvtp, vtpati) VALUES (1, 'CAMINHÃO LEVE', 'T'), (2, 'FURGÃO', 'T')
ON CONFLICT (codtab) DO NOTHING;
INSERT INTO td_vcr (codtab, descor, corati) VALUES (1, 'BRANCO', 'T'), (2, 'PRATA', 'T')
ON CONFLICT (codtab) DO NOTHING;
INSERT INTO tt_vei (filcli, codcli, placas) VALUES
  ('001', '   204', 'RPD4521'), ('001', '   204', 'RPD7830'), ('001', '   212', 'EXP2B34')
ON CONFLICT DO NOTHING;
-- What the vehicle lookup shows of them, written into the columns the vehicle table has:
-- every demo vehicle is active.
DO $$
DECLARE
  r record;
BEGIN
  FOR r IN
    SELECT v.placas, v.coluna, v.valor
      FROM (VALUES ('ABC1D23', 'veiati', 'T'), ('ABC1D23', 'modvei', 'SAVEIRO'), ('ABC1D23', 'marvei', 'VOLKSWAGEN'),
                   ('ABC1D23', 'anovei', '2019'), ('ABC1D23', 'sigest', 'SP'), ('ABC1D23', 'codtip', '2'),
                   ('ABC1D23', 'codcor', '2'),
                   ('RPD4521', 'veiati', 'T'), ('RPD4521', 'modvei', 'ACCELO 815'), ('RPD4521', 'marvei', 'MERCEDES-BENZ'),
                   ('RPD4521', 'anovei', '2017'), ('RPD4521', 'sigest', 'SP'), ('RPD4521', 'codtip', '1'),
                   ('RPD4521', 'codcor', '1'),
                   ('RPD7830', 'veiati', 'T'), ('RPD7830', 'modvei', 'DAILY 35S14'), ('RPD7830', 'marvei', 'IVECO'),
                   ('RPD7830', 'anovei', '2021'), ('RPD7830', 'sigest', 'SP'), ('RPD7830', 'codtip', '2'),
                   ('RPD7830', 'codcor', '1'),
                   ('EXP2B34', 'veiati', 'T'), ('EXP2B34', 'modvei', 'MASTER'), ('EXP2B34', 'marvei', 'RENAULT'),
                   ('EXP2B34', 'anovei', '2020'), ('EXP2B34', 'sigest', 'SP'), ('EXP2B34', 'codtip', '2'),
                   ('EXP2B34', 'codcor', '2')) AS v(placas, coluna, valor)
     WHERE EXISTS (SELECT 1 FROM information_schema.columns c
                    WHERE c.table_schema = current_schema() AND c.table_name = 'tt_vei' AND c.column_name = v.coluna)
  LOOP
    EXECUTE format('UPDATE tt_vei SET %I = %L WHERE placas = %L', r.coluna, r.valor, r.placas);
  END LOOP;
END $$;

-- Payment plans of the DAVs and notes of the day.
INSERT INTO tt_pla (filpgt, codpgt, despgt, apepgt, aplica, renego, vlrmin, vlrmax, codmoe) VALUES
  ('001', '  1', 'À VISTA', 'A VISTA', 0, 'F', 0, NULL, 'R'),
  ('001', '  2', 'CARTÃO EM 3 VEZES', 'CARTAO 3X', 0, 'F', 90, 5000, 'R')
ON CONFLICT DO NOTHING;

-- The tailoring service sold with the jeans: a service (product type 1), not goods.
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart,
                    class1, unidad, unifor, valcon, oripro, valest, numite, datcad)
SELECT '001', '    9', 'AJUSTE DE BAINHA', 'SERVIÇO DE COSTURA', 'AJUSTE BAINHA', 'SRV900', 2, '1', 1,
       2, 'SV', 'SV', 1, '0', 'F', 0, date_trunc('day', localtimestamp) - interval '60 days'
 WHERE NOT EXISTS (SELECT 1 FROM tt_pro WHERE filmat = '001' AND codmat = '    9');
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, qtdmul)
SELECT '001', '    9', 100, 100, 'SRV900', 1
 WHERE NOT EXISTS (SELECT 1 FROM tt_gra WHERE filmat = '001' AND codmat = '    9');
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, flgest, ultrea)
SELECT '001', tab.codpre, '001', '    9', 100, 100, 25.00, 'R', 'T', localtimestamp(0)
  FROM (VALUES (1), (2)) tab(codpre)
 WHERE NOT EXISTS (SELECT 1 FROM tt_pre WHERE filmat = '001' AND codmat = '    9');

-- Units, weights (kg) and volumes (m³) of the goods, as the loads add them up.
UPDATE tt_gra gra SET unidad = pro.unidad
  FROM tt_pro pro
 WHERE pro.filmat = gra.filmat AND pro.codmat = gra.codmat AND gra.unidad IS NULL;
UPDATE tt_gra SET unidad = 'CX' WHERE filmat = '001' AND codmat = '    5' AND codtam = 32;
UPDATE tt_gra SET volume = 0.0020 WHERE filmat = '001' AND codmat = '    1';
UPDATE tt_gra SET volume = 0.0040 WHERE filmat = '001' AND codmat = '    2';
UPDATE tt_gra SET pesliq = 0.120, pesbru = 0.150, volume = 0.0050 WHERE filmat = '001' AND codmat = '    3';
UPDATE tt_gra SET pesliq = 0.040, pesbru = 0.050, volume = 0.0005 WHERE filmat = '001' AND codmat = '    5' AND codtam = 31;
UPDATE tt_gra SET pesliq = 0.480, pesbru = 0.650, volume = 0.0080 WHERE filmat = '001' AND codmat = '    5' AND codtam = 32;

-- The label the picking prints per scanned unit.
INSERT INTO td_eti (codtab, deseti, etiati, rbfile) VALUES
  (3, 'SEPARAÇÃO 1 COLUNA', 'T', 'Etiquetas\SEPARACAO1.lay')
ON CONFLICT (codtab) DO NOTHING;

-- Settings: the report folder and the order export folders as the stores keep them (Windows
-- paths, mapped to this machine's folders by the program), the edit mask of the stock
-- locations, manifests and loads of every branch in the distribution, the delivery type on
-- the DAV print, and the consumer partner.
UPDATE tt_cfg SET rbpath = 'F:\LOJARA\RB\' WHERE rbpath IS NULL;
UPDATE tt_cfg SET mask_locali = '>cccccc;1;_' WHERE mask_locali IS NULL;
UPDATE tt_cfg SET romaneio_filial = 'F', enviar_entrega = 'T';
UPDATE tt_cfg SET vc_filcli = '001', vc_codcli = '     1' WHERE vc_filcli IS NULL;
UPDATE td_fil SET patped = 'F:\LOJARA\PEDIDOS\' || codfil || '\' WHERE codfil IN ('001', '002') AND patped IS NULL;
UPDATE td_fil SET patnfe = 'F:\LOJARA\NFE\' || codfil || '\' WHERE codfil IN ('001', '002') AND patnfe IS NULL;
