CREATE TABLE lang_lookup_country (lid INTEGER, lang_id INTEGER, value TEXT, parent_lid INTEGER, order_id INTEGER)
INSERT INTO lang_lookup_country VALUES (1,2,'Germany',0,1)
SELECT value FROM lang_lookup_country WHERE lang_id = 2 AND value LIKE '%er%' ORDER BY order_id
CREATE INDEX i ON lang_lookup_country(lid)
DROP TABLE lang_lookup_country
